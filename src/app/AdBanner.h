#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

#include "app/ModuleAd.h"

class QTimer;

namespace tarvelo::widgets {
class Label;
}

namespace tarvelo {

// The advertisement banner LabelAd: TimerAd polls the product site until a
// text arrives, the text shows in the banner (as plain text), and a click on
// it opens the advertised page. The download never holds up the window: it
// runs on a thread of its own (platform::HttpGet), one at a time, and gives
// up after a timeout, a few redirects, or at a reply too large to be an
// advertisement. Polls that bring nothing come ever less often
// (ModuleAd::PollBackoff) until the window shows again.
class AdBanner : public QObject {
  Q_OBJECT

 public:
  static constexpr int kTimeoutMs = 5000;

  // While dialogVisible() holds, the poll does nothing. The window that holds
  // labelAd is watched for being shown again.
  AdBanner(widgets::Label* labelAd, QTimer* timerAd, std::function<bool()> dialogVisible, const QUrl& adAddress,
           const QUrl& pageAddress, QObject* parent);
  ~AdBanner() override;

  // Starts fetching the advertisement text; the answer comes as Downloaded.
  // Returns false, starting nothing, while an earlier download still runs.
  bool DownloadAdText();
  bool Downloading() const { return download_ != nullptr; }
  const ModuleAd::PollBackoff& Backoff() const { return backoff_; }
  void SetTimeoutMs(int ms) { timeoutMs_ = ms; }

 signals:
  // The banner text, or "" when there is none or anything failed.
  void Downloaded(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Download;

  void TimerAdTick();
  void Finish(const Download* download, const std::string& text);
  // Stops waiting for the download that runs, and lets it end unheard.
  void Abandon();
  void ShowText(const QString& text);

  widgets::Label* labelAd_;
  // Whether the label is still there: when the window ends, its children go
  // in the order they were made, and a dialog closing then still sends the
  // window events.
  QPointer<QObject> labelAlive_;
  QWidget* window_;
  QTimer* timerAd_;
  std::function<bool()> dialogVisible_;
  QUrl adAddress_;
  QUrl pageAddress_;
  QTimer* deadline_;
  std::shared_ptr<Download> download_;  // the one that runs
  ModuleAd::PollBackoff backoff_;
  int timeoutMs_ = kTimeoutMs;
};

}  // namespace tarvelo
