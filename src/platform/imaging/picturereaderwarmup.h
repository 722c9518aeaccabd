#pragma once

// Before its walls go up, the reader decodes one small picture of every format it takes, as a
// request would be decoded (read at a reduced size, then scaled): every decoder, plugin and
// library it needs is loaded then, and each has made the calls it makes once. Behind the walls
// nothing can be loaded any more. No thread of the warm-up is left running, so that the walls
// hold every thread the reader starts.
namespace platform {

void warmUpPictureReader();

} // namespace platform
