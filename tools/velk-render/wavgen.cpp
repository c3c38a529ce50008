int velkPlaceholder_wavgen();
