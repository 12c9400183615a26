// Placeholder until the issue dialogs land.
