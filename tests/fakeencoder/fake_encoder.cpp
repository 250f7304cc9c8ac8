// Stand-in for the encoder in tests; grows its scripted behaviours with the runner tests.
int main() { return 0; }
