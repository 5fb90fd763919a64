// The window tests: each class builds its own windows on temporary trees.

#include <QApplication>

namespace linkloom {
int RunLayoutTests(int argc, char** argv);
int RunFieldsTests(int argc, char** argv);
int RunRunTests(int argc, char** argv);
int RunPlacementTests(int argc, char** argv);
}  // namespace linkloom

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  int failed = linkloom::RunLayoutTests(argc, argv);
  failed += linkloom::RunFieldsTests(argc, argv);
  failed += linkloom::RunRunTests(argc, argv);
  failed += linkloom::RunPlacementTests(argc, argv);
  return failed == 0 ? 0 : 1;
}
