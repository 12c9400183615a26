// Placeholder until the note file lands.
