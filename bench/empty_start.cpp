// A program that does nothing, linked to every shared library the game loads: the floor of a
// start measured from outside (docs/PERFORMANCE.md, Start-up), what the system spends loading
// the libraries before the game's own first line runs.

int main() {
    return 0;
}
