#pragma once

#include <QByteArray>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace telmokar::test {

// A 16 × 16 progressive JPEG written with libjpeg, every component at full resolution (4:4:4),
// in colour or, `cmyk`, in four components as print workflows write them; its frame header
// then declares `width` × `height`. Read, the rest of the picture comes out grey, but the decoder
// holds the coefficients of the whole declared size.
inline QByteArray progressiveFullColourJpeg(quint16 width, quint16 height, bool cmyk) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char *out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = 16;
  info.image_height = 16;
  info.input_components = cmyk ? 4 : 3;
  info.in_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  for (int c = 0; c < info.num_components; ++c)
    info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  unsigned char row[16 * 4];
  for (int x = 0; x < 16 * 4; ++x)
    row[x] = (unsigned char)(x * 7);
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[] = {row};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(size));
  free(out);
  const qsizetype frame = bytes.indexOf("\xFF\xC2");
  if (frame < 0 || frame + 9 > bytes.size()) return {};
  bytes[frame + 5] = char(height >> 8);
  bytes[frame + 6] = char(height & 0xff);
  bytes[frame + 7] = char(width >> 8);
  bytes[frame + 8] = char(width & 0xff);
  return bytes;
}

} // namespace telmokar::test
