// Placeholder until the framework sources land.
