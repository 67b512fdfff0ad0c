// Placeholder entry point until the boot path exists.
int main() { return 0; }
