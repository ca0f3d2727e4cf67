#include <cstdio>

int main() {
  std::puts("hollow");
  return 0;
}
