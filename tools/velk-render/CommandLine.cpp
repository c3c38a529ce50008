int velkPlaceholder_CommandLine();
