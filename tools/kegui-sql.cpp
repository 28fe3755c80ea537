// Placeholder until the database tool lands.
int main() { return 1; }
