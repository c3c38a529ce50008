int velkPlaceholder_main();
