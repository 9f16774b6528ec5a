#include "app/AdBanner.h"

#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "app/ModuleAd.h"
#include "platform/HttpGet.h"
#include "widgets/Label.h"
#include "widgets/WebLink.h"

namespace tarvelo {

// One download and what its thread shares with the banner.
struct AdBanner::Download {
  platform::HttpGet get;
  std::mutex mutex;
  AdBanner* banner = nullptr;  // the banner waiting for it; null once none is
};

AdBanner::AdBanner(widgets::Label* labelAd, QTimer* timerAd, std::function<bool()> dialogVisible,
                   const QUrl& adAddress, const QUrl& pageAddress, QObject* parent)
    : QObject(parent),
      labelAd_(labelAd),
      labelAlive_(labelAd),
      window_(labelAd->window()),
      timerAd_(timerAd),
      dialogVisible_(std::move(dialogVisible)),
      adAddress_(adAddress),
      pageAddress_(pageAddress),
      deadline_(new QTimer(this)) {
  setObjectName("AdBanner");
  deadline_->setSingleShot(true);
  // The request's own timeout covers the connection and the reply; this one
  // also gives up on a name lookup that the system keeps waiting for.
  connect(deadline_, &QTimer::timeout, this, [this] {
    Abandon();
    backoff_.Failed();
    emit Downloaded(QString());
  });
  connect(timerAd_, &QTimer::timeout, this, &AdBanner::TimerAdTick);
  connect(this, &AdBanner::Downloaded, this, &AdBanner::ShowText);
  connect(labelAd_, &widgets::Label::Clicked, this, [this] { widgets::OpenWebLink(labelAd_->window(), pageAddress_.toString()); });
  labelAd_->installEventFilter(this);
  if (window_ != labelAd_) window_->installEventFilter(this);
}

AdBanner::~AdBanner() { Abandon(); }

void AdBanner::TimerAdTick() {
  if (dialogVisible_ && dialogVisible_()) return;
  if (Downloading() || !backoff_.Tick()) return;
  DownloadAdText();
}

bool AdBanner::DownloadAdText() {
  if (download_) return false;
  auto download = std::make_shared<Download>();
  download->banner = this;
  platform::HttpGetRequest request;
  request.address = adAddress_.toString(QUrl::FullyEncoded).toStdString();
  request.agent = std::string(ModuleAd::kAgentName);
  request.maxBody = ModuleAd::kMaxReplyBytes;
  request.maxRedirects = ModuleAd::kMaxRedirects;
  request.timeoutMs = timeoutMs_;
  try {
    // A thread of its own, left to end by itself: a name lookup cannot be
    // interrupted, and neither the window nor the program's end waits for one.
    std::thread([download, request = std::move(request)] {
      const std::optional<std::string> body = download->get.Fetch(request);
      std::string text = body ? ModuleAd::BannerText(*body) : std::string();
      const std::lock_guard lock(download->mutex);
      if (download->banner == nullptr) return;
      QMetaObject::invokeMethod(
          download->banner,
          [banner = download->banner, download, text = std::move(text)] { banner->Finish(download.get(), text); },
          Qt::QueuedConnection);
    }).detach();
  } catch (const std::system_error&) {
    return false;  // no thread to be had: the next tick tries again
  }
  download_ = std::move(download);
  deadline_->start(timeoutMs_);
  return true;
}

void AdBanner::Finish(const Download* download, const std::string& text) {
  if (download != download_.get()) return;  // given up on already
  deadline_->stop();
  download_.reset();
  if (text.empty()) {
    backoff_.Failed();
  } else {
    backoff_.Reset();
  }
  emit Downloaded(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void AdBanner::Abandon() {
  if (!download_) return;
  {
    // Once this is set, the thread posts nothing more to the banner.
    const std::lock_guard lock(download_->mutex);
    download_->banner = nullptr;
  }
  download_->get.Cancel();
  download_.reset();
  deadline_->stop();
}

void AdBanner::ShowText(const QString& text) {
  if (text.isEmpty()) return;  // no advertisement: the banner stays as it is, the poll goes on
  if (labelAlive_.isNull()) return;  // the window is ending
  labelAd_->SetCaption(text);
  labelAd_->show();
  timerAd_->stop();
}

bool AdBanner::eventFilter(QObject* watched, QEvent* event) {
  if (labelAlive_.isNull()) return QObject::eventFilter(watched, event);
  // The user is back: the next tick asks at once.
  if (watched == window_ && watched != labelAd_ && event->type() == QEvent::Show) backoff_.Reset();
  // The pointer over the banner underlines it; the window's background takes
  // the underline away again.
  if (watched == labelAd_ && (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) &&
      !labelAd_->font().underline()) {
    QFont font = labelAd_->font();
    font.setUnderline(true);
    labelAd_->setFont(font);
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tarvelo
