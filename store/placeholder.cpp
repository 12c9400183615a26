// Placeholder until the data files land.
