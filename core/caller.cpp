// Placeholder until the caller lands.
int main() { return 0; }
