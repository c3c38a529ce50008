int velkPlaceholder_OutputFile();
