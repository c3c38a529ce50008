int velkPlaceholder_ParameterSettings();
