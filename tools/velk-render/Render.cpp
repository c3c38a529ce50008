int velkPlaceholder_Render();
