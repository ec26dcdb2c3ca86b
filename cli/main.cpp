// Placeholder entry of the command-line tool until it is built.
#include <cstdio>

int main() {
  std::puts("Vostrel V1.2");
  return 0;
}
