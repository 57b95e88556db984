// Runs a fuzz target once over every file named and every file below every folder named,
// without the fuzzer: the ordinary build keeps the targets compiling, and the tests run them
// over their seeds and the inputs that once found a fault.
#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* AData, std::size_t ASize);

namespace {

bool RunOne(const QString& APath) {
  QFile File(APath);
  if (!File.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(APath));
    return false;
  }
  const QByteArray Bytes = File.readAll();
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(Bytes.constData()), static_cast<std::size_t>(Bytes.size()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int Runs = 0;
  for (int I = 1; I < argc; ++I) {
    const QString Path = QString::fromLocal8Bit(argv[I]);
    if (QFileInfo(Path).isDir()) {
      QDirIterator It(Path, QDir::Files, QDirIterator::Subdirectories);
      while (It.hasNext()) {
        if (!RunOne(It.next())) return 1;
        ++Runs;
      }
    } else {
      if (!RunOne(Path)) return 1;
      ++Runs;
    }
  }
  std::printf("%d inputs\n", Runs);
  return Runs > 0 ? 0 : 1;
}
