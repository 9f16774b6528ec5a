#include "winapp/WinArtwork.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ArtworkPieces.h"
#include "app/ModuleAutorun.h"
#include "forms/Forms.h"
#include "platform/fake/FakePlatform.h"
#include "settings/Settings.h"
#include "winapp/WinMainWindow.h"
#include "winui/WinUi.h"
#include "WindowShot.h"

namespace tarvelo::winapp {
namespace {

constexpr std::uint32_t kNavy = 0x1E3A5F;
constexpr std::uint32_t kOrange = 0xF27C00;

// A picture the generator drew, as it lies in the build tree, read through
// WIC like the program's own.
struct Reference {
  explicit Reference(const std::string& name) {
    std::string dir = TARVELO_ARTWORK_DIR;
    if (!dir.empty() && dir[0] == '/') dir = "Z:" + dir;  // the build tree's Unix path, under Wine
    std::ifstream file(dir + "/" + name, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    picture = artwork::Decode(bytes.data(), bytes.size());
  }
  ~Reference() {
    if (picture.bitmap != nullptr) ::DeleteObject(picture.bitmap);
  }
  Reference(const Reference&) = delete;
  Reference& operator=(const Reference&) = delete;
  std::uint32_t At(int x, int y) const { return picture.bits[y * picture.width + x] & 0xFFFFFF; }
  artwork::Picture picture;
};

// How many pixels of the reference differ from the shot with the
// reference's top-left corner at `at`, those in `leftOut` apart.
int Differing(const Shot& shot, const Reference& reference, POINT at, const std::vector<RECT>& leftOut = {}) {
  int differing = 0;
  for (int y = 0; y < reference.picture.height; ++y) {
    for (int x = 0; x < reference.picture.width; ++x) {
      const POINT p{at.x + x, at.y + y};
      bool skipped = false;
      for (const RECT& r : leftOut) skipped = skipped || ::PtInRect(&r, p);
      if (!skipped && shot.At(p.x, p.y) != reference.At(x, y)) ++differing;
    }
  }
  return differing;
}

// The main window over the fake platform, made and never shown.
class WinArtworkTest : public ::testing::Test {
 protected:
  WinArtworkTest() { created = window.Create(); }

  HWND Page(const char* panel) const {
    return ::FindWindowExW(window.Handle(), nullptr, L"TarveloPanel", winui::Wide(panel).c_str());
  }
  RECT Place(const char* control, UINT dpi) const { return winui::RectOf(form::MainForm()[control], dpi); }
  RECT Entry(const PageInfo& page, UINT dpi) const {
    const int left = winui::TwipsToPixels(kNavigationLeft, dpi);
    const int top = winui::TwipsToPixels(page.imageTop, dpi);
    return {left, top, left + winui::TwipsToPixels(kNavigationWidth, dpi),
            top + winui::TwipsToPixels(kNavigationHeight, dpi)};
  }
  // Where an entry's caption is lettered, with a pixel to spare around it.
  RECT Caption(const PageInfo& page, UINT dpi) const {
    const SIZE size = winui::TextSize(window.Handle(), winui::FontOf({"Verdana", 8.25, true}, dpi),
                                      winui::Wide(page.caption));
    const int left = winui::TwipsToPixels(kNavigationLabelLeft, dpi);
    const int top = winui::TwipsToPixels(page.labelTop, dpi);
    return {left - 2, top - 2, left + size.cx + 2, top + size.cy + 2};
  }
  // The other pieces the window paints over its ground.
  std::vector<RECT> PiecesOnTheGround(UINT dpi) const {
    std::vector<RECT> pieces{Place("ImageCaption", dpi), Place("ImageMin", dpi), Place("ImageExit", dpi)};
    for (const PageInfo& page : kPages) pieces.push_back(Entry(page, dpi));
    return pieces;
  }
  void Mouse(UINT message, WPARAM keys, POINT at) {
    ::SendMessageW(window.Handle(), message, keys, MAKELPARAM(at.x, at.y));
  }

  platform::fake::FakePlatform fake;
  Settings settings{*fake.platform.settingsFile};
  ModuleAutorun autorun{*fake.platform.autostart, "C:\\Tarvelo\\Tarvelo.exe"};
  StartOptions startOptions{settings, autorun};
  // The banner points at a loopback port where nothing answers.
  WinMainWindow window{::GetModuleHandleW(nullptr), {fake.platform, settings, startOptions}, "", "http://127.0.0.1:9/"};
  bool created = false;
};

// At 100 % the window shows the generator's pictures pixel for pixel: the
// ground, the caption strip, the navigation entries around their captions,
// the chrome buttons in each state, a page's ground and its picture; and the
// brand's colours where the artwork puts them.
TEST_F(WinArtworkTest, AtOneHundredPercentTheWindowShowsTheGeneratorsPicturesExactly) {
  ASSERT_TRUE(created);
  const UINT dpi = winui::DpiOf(window.Handle());
  ASSERT_EQ(dpi, 96u) << "Wine's null driver lays out at 96 dpi";
  const Reference ground("FormTarvelo-100.png");
  ASSERT_NE(ground.picture.bitmap, nullptr) << "no pictures in " << TARVELO_ARTWORK_DIR;

  const Shot shot(window.Handle());
  ASSERT_EQ(shot.width, 786);
  ASSERT_EQ(shot.height, 557);
  EXPECT_EQ(shot.At(400, 122), kOrange);  // the line under the header band
  EXPECT_EQ(shot.At(0, 300), kNavy);      // the window's border

  // The ground wherever no other piece lies, the pieces around the captions.
  EXPECT_EQ(Differing(shot, ground, {0, 0}, PiecesOnTheGround(dpi)), 0);
  std::vector<RECT> captions;
  for (const PageInfo& page : kPages) captions.push_back(Caption(page, dpi));
  const RECT caption = Place("ImageCaption", dpi);
  EXPECT_EQ(Differing(shot, Reference("ImageCaption-100.png"), {caption.left, caption.top}), 0);
  for (const PageInfo& page : kPages) {
    const RECT entry = Entry(page, dpi);
    const bool selected = page.id == window.VisiblePage();
    const Reference picture(std::string(page.image) + (selected ? "_1" : "_0") + "-100.png");
    EXPECT_EQ(Differing(shot, picture, {entry.left, entry.top}, captions), 0) << page.image;
  }
  // Somewhere in each caption, white letters.
  int white = 0;
  const RECT status = Caption(kPages.front(), dpi);
  for (int y = status.top; y < status.bottom; ++y) {
    for (int x = status.left; x < status.right; ++x) white += shot.At(x, y) == 0xFFFFFF;
  }
  EXPECT_GT(white, 0);

  // The close button's three pictures: pointed at, pressed, let go elsewhere.
  const RECT exit = Place("ImageExit", dpi);
  const POINT centre{(exit.left + exit.right) / 2, (exit.top + exit.bottom) / 2};
  EXPECT_EQ(Differing(shot, Reference("ImageExit_0-100.png"), {exit.left, exit.top}), 0);
  Mouse(WM_MOUSEMOVE, 0, centre);
  EXPECT_EQ(Differing(Shot(window.Handle()), Reference("ImageExit_1-100.png"), {exit.left, exit.top}), 0);
  Mouse(WM_LBUTTONDOWN, MK_LBUTTON, centre);
  EXPECT_EQ(Differing(Shot(window.Handle()), Reference("ImageExit_2-100.png"), {exit.left, exit.top}), 0);
  Mouse(WM_LBUTTONUP, 0, {400, 300});
  EXPECT_EQ(Differing(Shot(window.Handle()), Reference("ImageExit_0-100.png"), {exit.left, exit.top}), 0);

  // The Status page's ground and its picture.
  HWND page = Page("PictureState");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Differing(Shot(page), Reference("PictureState-100.png"), {0, 0}), 0);
  HWND badge = ::FindWindowExW(page, nullptr, L"TarveloPicture", L"Image1");
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(Differing(Shot(badge), Reference("Image1-100.png"), {0, 0}), 0);
}

// Moved to a monitor of 144 dpi, the window shows the pictures drawn for
// 150 %, at their own size, not the 100 % ones stretched; at a DPI between
// two steps, the larger step's scaled to the size at that DPI.
TEST_F(WinArtworkTest, At144DpiTheWindowShowsThePicturesDrawnFor150Percent) {
  ASSERT_TRUE(created);
  RECT suggested{0, 0, winui::TwipsToPixels(form::MainForm().width, 144),
                 winui::TwipsToPixels(form::MainForm().height, 144)};
  ::SendMessageW(window.Handle(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(144, 144),
                 reinterpret_cast<LPARAM>(&suggested));
  window.ShowPage(PageId::Setting);

  const Shot shot(window.Handle());
  ASSERT_EQ(shot.width, 1179);
  ASSERT_EQ(shot.height, 836);
  const Reference ground("FormTarvelo-150.png");
  ASSERT_EQ(ground.picture.width, 1179);
  ASSERT_EQ(ground.picture.height, 836);
  EXPECT_EQ(Differing(shot, ground, {0, 0}, PiecesOnTheGround(144)), 0);
  EXPECT_EQ(shot.At(600, 183), kOrange);
  const RECT caption = Place("ImageCaption", 144);
  EXPECT_EQ(Differing(shot, Reference("ImageCaption-150.png"), {caption.left, caption.top}), 0);
  const PageInfo& setting = InfoOf(PageId::Setting);
  const RECT entry = Entry(setting, 144);
  EXPECT_EQ(Differing(shot, Reference("ImageSetting_1-150.png"), {entry.left, entry.top}, {Caption(setting, 144)}),
            0);

  HWND page = Page("PictureSetting");
  ASSERT_NE(page, nullptr);
  const Shot pageShot(page);
  EXPECT_EQ(pageShot.width, winui::TwipsToPixels(setting.panelWidth, 144));
  EXPECT_EQ(Differing(pageShot, Reference("PictureSetting-150.png"), {0, 0}), 0);
  HWND badge = ::FindWindowExW(page, nullptr, L"TarveloPicture", L"Image3");
  ASSERT_NE(badge, nullptr);
  const Shot picture(badge);
  EXPECT_EQ(picture.width, 72);
  EXPECT_EQ(Differing(picture, Reference("Image3-150.png"), {0, 0}), 0);

  // 108 dpi, between 100 and 125 %: the 125 % pictures, scaled down.
  const artwork::Picture& between = artwork::PieceAt(pieces::kWindow, 108);
  ASSERT_NE(between.bitmap, nullptr);
  EXPECT_EQ(between.width, winui::TwipsToPixels(form::MainForm().width, 108));
  EXPECT_EQ(between.height, winui::TwipsToPixels(form::MainForm().height, 108));
  // The line under the header band still there, orange to a step or two of
  // rounding.
  const std::uint32_t line = between.bits[138 * between.width + 400];
  for (const int shift : {16, 8, 0}) {
    EXPECT_NEAR(static_cast<int>((line >> shift) & 0xFF), static_cast<int>((kOrange >> shift) & 0xFF), 2);
  }
}

}  // namespace
}  // namespace tarvelo::winapp
