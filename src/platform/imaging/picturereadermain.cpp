// The program's picture reader: started by the program, never by hand (see picturereader.h).
#include "platform/imaging/imagedecoder.h"
#include "platform/imaging/picturereaderserver.h"

#include <QImageReader>

int main(int argc, char **argv) {
  // The gate's allocation budget inside the reader; the reader's own caps bound the rest.
  QImageReader::setAllocationLimit(platform::kReaderDecodingLimitMB);
  return platform::runPictureReader(argc, argv, platform::decodePicture);
}
