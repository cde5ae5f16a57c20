#include "platform/canvas.h"

#include <windows.h>

// These need windows.h first, and GDI+ needs the stream types.
#include <objidl.h>

#include <gdiplus.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace vexa::platform {
namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

constexpr ARGB transparent_white = 0x00FFFFFF;
constexpr size_t max_text_length = 32;

template <typename Object, auto destroy>
struct Destroyer {
  void operator()(Object* object) const { destroy(object); }
};
template <typename Object, auto destroy>
using Owned = std::unique_ptr<Object, Destroyer<Object, destroy>>;

using OwnedFont = Owned<GpFont, GdipDeleteFont>;
using OwnedFormat = Owned<GpStringFormat, GdipDeleteStringFormat>;

// Null if the system has no font at all.
OwnedFont create_font(const platform::FontStyle& style) {
  GpFontFamily* family = nullptr;
  if (GdipCreateFontFamilyFromName(L"Tahoma", nullptr, &family) != Ok &&
      GdipGetGenericFontFamilySansSerif(&family) != Ok) {
    return nullptr;
  }
  GpFont* font = nullptr;
  GdipCreateFont(family, static_cast<REAL>(style.height_px),
                 style.bold ? FontStyleBold : FontStyleRegular, UnitPixel, &font);
  GdipDeleteFontFamily(family);
  return OwnedFont(font);
}

OwnedFormat create_format(StringAlignment horizontal) {
  GpStringFormat* format = nullptr;
  GdipCreateStringFormat(0, LANG_NEUTRAL, &format);
  GdipSetStringFormatAlign(format, horizontal);
  GdipSetStringFormatLineAlign(format, StringAlignmentCenter);
  return OwnedFormat(format);
}

void set_rendering(GpGraphics* graphics) {
  GdipSetTextRenderingHint(graphics, TextRenderingHintAntiAliasGridFit);
  GdipSetCompositingMode(graphics, CompositingModeSourceOver);
  GdipSetCompositingQuality(graphics, CompositingQualityHighSpeed);
  GdipSetPixelOffsetMode(graphics, PixelOffsetModeNone);
  GdipSetSmoothingMode(graphics, SmoothingModeNone);
  GdipSetInterpolationMode(graphics, InterpolationModeDefault);
}

// GDI+, from its first use on.
class Session {
 public:
  ~Session() {
    if (started_) GdiplusShutdown(token_);
  }

  // Shutting down would wait for the background thread, which cannot exit under the loader lock.
  // All that thread does is follow changes of the display, and nothing here draws on one.
  bool start() {
    GdiplusStartupInput input;
    input.SuppressBackgroundThread = TRUE;
    GdiplusStartupOutput output;
    started_ = started_ || GdiplusStartup(&token_, &input, &output) == Ok;
    return started_;
  }

 private:
  bool started_ = false;
  ULONG_PTR token_ = 0;
};

struct DrawingObjects {
  Rect bounds;
  Owned<GpBitmap, GdipDisposeImage> bitmap;
  Owned<GpGraphics, GdipDeleteGraphics> graphics;
  Owned<GpSolidFill, GdipDeleteBrush> brush;
  std::vector<OwnedFont> fonts;
  OwnedFormat left = create_format(StringAlignmentNear);
  OwnedFormat centred = create_format(StringAlignmentCenter);

  GpSolidFill* brush_of(Colour colour) const {
    GdipSetSolidFillColor(brush.get(), colour);
    return brush.get();
  }
};

}  // namespace

struct Canvas::Native {
  Session session;
  std::unique_ptr<DrawingObjects> objects;
};

Canvas::Canvas() : native_(std::make_unique<Native>()) {}
Canvas::~Canvas() = default;

bool Canvas::create(int width, int height, std::span<const platform::FontStyle> fonts) {
  native_->objects.reset();
  if (!native_->session.start()) return false;
  auto objects = std::make_unique<DrawingObjects>();
  objects->bounds = Rect(0, 0, width, height);

  GpBitmap* bitmap = nullptr;
  if (GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppPARGB, nullptr, &bitmap) != Ok) {
    return false;
  }
  objects->bitmap.reset(bitmap);
  GpGraphics* graphics = nullptr;
  if (GdipGetImageGraphicsContext(bitmap, &graphics) != Ok) return false;
  objects->graphics.reset(graphics);
  GdipGraphicsClear(graphics, transparent_white);
  set_rendering(graphics);

  GpSolidFill* brush = nullptr;
  if (GdipCreateSolidFill(transparent_white, &brush) != Ok) return false;
  objects->brush.reset(brush);
  for (const platform::FontStyle& style : fonts) objects->fonts.push_back(create_font(style));
  native_->objects = std::move(objects);
  return true;
}

void Canvas::fill(const Box& box, Colour colour) {
  const DrawingObjects& objects = *native_->objects;
  GdipFillRectangleI(objects.graphics.get(), objects.brush_of(colour), box.x, box.y, box.width,
                     box.height);
}

void Canvas::write(const Box& box, std::string_view text, size_t font, Colour colour,
                   Alignment alignment) {
  const DrawingObjects& objects = *native_->objects;
  if (!objects.fonts[font]) return;
  std::array<wchar_t, max_text_length + 1> wide{};
  text = text.substr(0, max_text_length);
  std::copy(text.begin(), text.end(), wide.begin());

  const RectF area(static_cast<REAL>(box.x), static_cast<REAL>(box.y), static_cast<REAL>(box.width),
                   static_cast<REAL>(box.height));
  const OwnedFormat& format = alignment == Alignment::left ? objects.left : objects.centred;
  GdipDrawString(objects.graphics.get(), wide.data(), static_cast<INT>(text.size()),
                 objects.fonts[font].get(), &area, format.get(), objects.brush_of(colour));
}

int Canvas::copy_pixels(uint8_t* out) {
  const DrawingObjects& objects = *native_->objects;
  BitmapData pixels{};
  if (GdipBitmapLockBits(objects.bitmap.get(), &objects.bounds, ImageLockModeRead,
                         PixelFormat32bppPARGB, &pixels) != Ok) {
    return 0;
  }
  const int stride = objects.bounds.Width * bytes_per_pixel;
  for (int row = 0; row < objects.bounds.Height; ++row) {
    std::memcpy(out + row * stride, static_cast<const uint8_t*>(pixels.Scan0) + row * pixels.Stride,
                static_cast<size_t>(stride));
  }
  GdipBitmapUnlockBits(objects.bitmap.get(), &pixels);
  return stride;
}

}  // namespace vexa::platform
