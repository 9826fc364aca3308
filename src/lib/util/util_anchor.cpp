// Compiled part of harvik_util; the header-only helpers need no source of their own.
