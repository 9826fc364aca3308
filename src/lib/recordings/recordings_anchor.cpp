// Placeholder translation unit until the signal record lands.
