// A program that only carries a version resource, for the file version tests.
int main() {
    return 0;
}
