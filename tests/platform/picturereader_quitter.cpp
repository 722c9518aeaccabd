// A program that quits while a picture is still being read: prints its reader's process id,
// quits, and prints how the reading ended if it hears of it. With "--stop" it stops its readers
// once its event loop has ended, as the program does; without, the application's end alone
// ends them.
#include "platform/imaging/picturereader.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {

QCoro::Task<> readForever() {
  // The actor never answers this one.
  platform::PictureRequest request{QByteArray("act:hang"), QSize(64, 64)};
  const platform::PictureResult result = co_await platform::readPicture(request, nullptr);
  const bool cancelled = !result && result.error() == platform::PictureFailure::cancelled;
  std::puts(cancelled ? "cancelled" : "not cancelled");
  std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  platform::PictureReaderSetup setup;
  setup.program = QCoreApplication::applicationDirPath() + QStringLiteral("/picturereader_actor");
  platform::setPictureReaderSetup(setup);
  readForever();
  std::printf("%lld\n", platform::pictureReaderProcessId());
  std::fflush(stdout);
  QTimer::singleShot(0, &application, &QCoreApplication::quit);
  const int result = application.exec();
  if (application.arguments().contains(QStringLiteral("--stop"))) {
    platform::stopPictureReaders();
    std::puts("stopped");
    std::fflush(stdout);
  }
  return result;
}
