/*
 * Gives the main window its pictures. Each PNG is read from the executable's RCDATA resources and
 * decoded once per piece and DPI, through WIC, into a DIB section. Decode runs the WIC chain from
 * stream to decoder, first frame, premultiplied converter and an optional scaler, then hands the
 * result to Decoded, which copies the pixels out. PieceAt and GroundBrush keep what they make in
 * function-static maps for the program's life, so their callers never free anything. The caller of
 * Decode owns the bitmap it returns.
 */
#include "winapp/WinArtwork.h"

#include <objbase.h>
#include <wincodec.h>

#include <map>
#include <utility>

#include "winui/WinUi.h"

namespace tarvelo::winapp::artwork {

namespace {

// A COM interface pointer, released at the end of its scope.
template <typename T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (p_ != nullptr) p_->Release();
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  // Hands out the raw slot so that WIC's out-parameters can fill it; each use here is on a fresh,
  // empty Com.
  T** operator&() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// COM for this thread while decoding, unless the thread has it already.
class ComScope {
 public:
  // S_OK and S_FALSE are both successes and are undone in the destructor. A thread already in a
  // multithreaded apartment gets RPC_E_CHANGED_MODE, is left as it is, and WIC is still used.
  ComScope() : hr_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) ::CoUninitialize();  // S_FALSE too: every success is paired
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT hr_;
};

// Copies any WIC source into a new DIB section of the source's size, four bytes a pixel. On a
// failure after the bitmap exists, the bitmap is deleted and an empty picture comes back, so
// nothing leaks.
Picture Decoded(IWICBitmapSource* source) {
  UINT width = 0;
  UINT height = 0;
  if (FAILED(source->GetSize(&width, &height)) || width == 0 || height == 0) return {};
  const BITMAPINFO info = winui::TopDownBitmap(static_cast<int>(width), static_cast<int>(height));
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr) return {};
  // Rows are packed with no padding: a 30-pixel-wide source gives a stride of 120 bytes and a
  // buffer of 120 × height.
  const UINT stride = width * 4;
  if (FAILED(source->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)))) {
    ::DeleteObject(bitmap);
    return {};
  }
  // bits points into the DIB section's own memory, so it is valid exactly as long as bitmap.
  return {bitmap, static_cast<const std::uint32_t*>(bits), static_cast<int>(width), static_cast<int>(height)};
}

// The resource's bytes, which live as long as the module.
std::pair<const void*, DWORD> Resource(int id) {
  // A null name gives the executable's own module, where the pieces are compiled in.
  HMODULE module = ::GetModuleHandleW(nullptr);
  HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (found == nullptr) return {nullptr, 0};
  HGLOBAL loaded = ::LoadResource(module, found);
  if (loaded == nullptr) return {nullptr, 0};
  // A locked resource needs no unlock or free; a missing resource gives a null pointer and size 0,
  // which Decode turns into an empty picture.
  return {::LockResource(loaded), ::SizeofResource(module, found)};
}

}  // namespace

// Only frame 0 is decoded.
Picture Decode(const void* bytes, std::size_t size, int width, int height) {
  if (bytes == nullptr || size == 0) return {};
  // Declared before every Com so that, destroyed last, COM is uninitialised only after each
  // interface has been released.
  const ComScope com;
  Com<IWICImagingFactory> factory;
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                reinterpret_cast<void**>(&factory)))) {
    return {};
  }
  Com<IWICStream> stream;
  if (FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(bytes)), static_cast<DWORD>(size)))) {
    return {};
  }
  Com<IWICBitmapDecoder> decoder;
  Com<IWICBitmapFrameDecode> frame;
  if (FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame))) {
    return {};
  }
  // Premultiplied before any scaling, so that no colour bleeds from
  // transparent pixels.
  Com<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return {};
  }
  UINT ownWidth = 0;
  UINT ownHeight = 0;
  if (FAILED(converter->GetSize(&ownWidth, &ownHeight))) return {};
  // Zero or negative sizes, or a request equal to the decoded size (say 48 × 48 asked of a 48 × 48
  // PNG), skip the scaler and keep the pixels exactly.
  if (width <= 0 || height <= 0 || (static_cast<UINT>(width) == ownWidth && static_cast<UINT>(height) == ownHeight)) {
    return Decoded(converter.get());
  }
  Com<IWICBitmapScaler> scaler;
  if (FAILED(factory->CreateBitmapScaler(&scaler)) ||
      FAILED(scaler->Initialize(converter.get(), static_cast<UINT>(width), static_cast<UINT>(height),
                                WICBitmapInterpolationModeFant))) {
    return {};
  }
  return Decoded(scaler.get());
}

// Failures are cached too: an out-of-range piece, a DPI of 0 or a missing resource stores an empty
// picture, and that piece is not looked up again at that DPI.
const Picture& PieceAt(pieces::Piece piece, UINT dpi) {
  // Asked for on the window's thread only.
  static std::map<std::pair<UINT, pieces::Piece>, Picture> decoded;
  const auto key = std::pair{dpi, piece};
  if (const auto it = decoded.find(key); it != decoded.end()) return it->second;
  Picture picture;
  if (piece >= 0 && piece < pieces::kPieceCount && dpi > 0) {
    // The resource is chosen by the piece and the scale step for this DPI. The target size is the
    // piece's size at the exact DPI, and Decode scales to it when the two differ.
    const std::size_t scale = pieces::ScaleFor(static_cast<int>(dpi));
    const auto [bytes, size] = Resource(pieces::ResourceId(piece, scale));
    const int width = pieces::WidthAt(piece, static_cast<int>(dpi));
    const int height = pieces::HeightAt(piece, static_cast<int>(dpi));
    picture = Decode(bytes, size, width, height);
  }
  // std::map keeps element addresses across later insertions, so references returned earlier stay
  // valid.
  return decoded.emplace(key, picture).first->second;
}

// A plain SRCCOPY of the whole picture: its alpha is copied, not blended.
bool Draw(HDC dc, pieces::Piece piece, UINT dpi, int x, int y) {
  const Picture& picture = PieceAt(piece, dpi);
  if (picture.bitmap == nullptr) return false;
  HDC memory = ::CreateCompatibleDC(dc);
  HGDIOBJ old = ::SelectObject(memory, picture.bitmap);
  ::BitBlt(dc, x, y, picture.width, picture.height, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  return true;
}

// One pattern brush per DPI, including a null one when the ground picture is missing. None is ever
// deleted, so a handle returned for WM_CTLCOLORSTATIC stays usable.
HBRUSH GroundBrush(UINT dpi) {
  static std::map<UINT, HBRUSH> brushes;
  if (const auto it = brushes.find(dpi); it != brushes.end()) return it->second;
  const Picture& ground = PieceAt(pieces::kWindow, dpi);
  HBRUSH brush = ground.bitmap != nullptr ? ::CreatePatternBrush(ground.bitmap) : nullptr;
  return brushes.emplace(dpi, brush).first->second;
}

}  // namespace tarvelo::winapp::artwork
