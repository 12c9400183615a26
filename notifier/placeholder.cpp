// Placeholder until the notifier lands.
