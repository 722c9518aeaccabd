// Starts as the app does, with the folder given as the first argument: prints what the start
// said and, while running first, one line per activation, until it is killed.
#include "platform/singleinstance.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {

void say(const char *line) {
  std::fputs(line, stdout);
  std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication application(argc, argv);
  platform::SingleInstance instance(application.arguments().value(1));
  switch (instance.start()) {
  case platform::SingleInstance::Start::handedOver:
    say("handedOver\n");
    return 0;
  case platform::SingleInstance::Start::noAnswer:
    say("noAnswer\n");
    return 1;
  case platform::SingleInstance::Start::first:
    say("first\n");
    break;
  }
  QObject::connect(&instance, &platform::SingleInstance::activationRequested,
                   [] { say("activated\n"); });
  // Never outlives a test that forgot it.
  QTimer::singleShot(60000, &application, &QCoreApplication::quit);
  return application.exec();
}
