// Placeholder until the log-in and voter dialogs land.
