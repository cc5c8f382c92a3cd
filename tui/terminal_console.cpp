// Placeholder: the module lands in its own commit.
