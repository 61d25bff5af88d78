// StudyViewController, part: the bullet comment rows over the screen.
#include "study/StudyViewController.h"

#include "platform/net/HttpClient.h"
#include "platform/ui/Color.h"
#include "platform/ui/Screen.h"
#include "session/ServerClient.h"
#include "shell/Alert.h"
#include "study/StudyViewControllerShared.h"

using platform::Value;
using ui::d;

namespace {

// The bullet row's page: the markup of the comment inside a marquee. The
// policy keeps every script of the comment (script elements, event
// attributes, javascript: links) from running; the marquee needs none.
QString danmuPage(const QString& bmsg) {
  return QStringLiteral("<html><head><meta http-equiv=\"Content-Security-Policy\" "
                        "content=\"script-src 'none'; object-src 'none'; frame-src 'none'; base-uri 'none'; "
                        "form-action 'none'\"></head>") +
         QStringLiteral("<body style=\"text-align:left;color:#fff;font-size:12px;\">") +
         QStringLiteral("<marquee direction='left behavior='scroll' scrollamount='2.5' scrolldelay='0' loop='-1' "
                        "width='100%' height='20' hspace='10' vspace='10'>") +
         bmsg + QStringLiteral("</marquee>") + QStringLiteral("</body></html>");
}

// The rows show the page and nothing else: a link in a comment leads nowhere.
class DanmuPagePolicy : public ui::WebViewDelegate {
 public:
  bool webViewShouldStartLoad(ui::WebView&, const QUrl&, ui::WebNavigationType type) override {
    return type == ui::WebNavigationType::Other;
  }
};

std::shared_ptr<ui::WebViewDelegate> danmuPolicy() {
  static const auto policy = std::make_shared<DanmuPagePolicy>();
  return policy;
}

}  // namespace

// ---------------------------------------------------------------- bullet comments

void StudyViewController::getDanmu() {
  delectView();
  if (!signedIn()) return;
  const int generation = danmuGeneration_;
  const QString url = apiBase() + QStringLiteral("/users/bulletscreens");
  quietGet(url, [generation](const std::shared_ptr<StudyViewController>& self, const Value& reply) {
    // Rows cleared since this load began (the tab left, another load
    // started) stay cleared.
    if (generation != self->danmuGeneration_) return;
    log(QString::fromUtf8(reply.toJson()));
    if (store().string(QStringLiteral("YESorNo")) == QLatin1String("NO")) return;
    store().synchronize();
    const qreal W = ui::screenWidth(), H = ui::screenHeight();
    const auto& bullets = reply.list();
    for (size_t i = 0; i < bullets.size(); ++i) {
      const qreal top = d(110) + qreal(i) * d(160);
      // Rows below the screen could never be seen; none is made for them.
      if (top >= H) break;
      auto row = ui::WebView::create(QRectF(0, top, W, d(160)));
      row->setBackgroundColor(ui::clearColor());
      row->setOpaque(false);
      row->setBounces(false);
      row->setShowsScrollIndicators(false);
      // The comments fly over the header and the list; taps go to them.
      row->setUserInteractionEnabled(false);
      row->setDelegate(danmuPolicy());
      self->view()->addSubview(row);
      self->view()->bringSubviewToFront(row);
      row->loadHTMLString(danmuPage(bullets[i]["bmsg"].textOr(QString())));
      self->danmuRows_.push_back(row);
    }
    if (self->danmuRows_.empty()) return;

    // The header's tap areas, over the rows (the header lies 20 points
    // below the top of the view).
    auto area = [&self](const QRectF& frame, void (StudyViewController::*tap)()) {
      auto v = ui::View::create(frame.translated(0, 20));
      v->setBackgroundColor(ui::clearColor());
      self->addTap(v, tap);
      self->view()->addSubview(v);
      self->view()->bringSubviewToFront(v);
      self->tapAreas_.push_back(v);
    };
    const QRectF coin = self->jinbiImage_->frame(), charm = self->meiliImage_->frame();
    const QRectF stamina = self->tiliImage_->frame();
    area(QRectF(coin.left(), coin.top(), self->jinbiLabel_->right() - coin.left(), coin.height()),
         &StudyViewController::clickJinBiLogo);
    area(QRectF(charm.left(), charm.top(), self->meiliLabel_->right() - charm.left(), charm.height()),
         &StudyViewController::clickMeiliLogo);
    area(QRectF(stamina.left(), stamina.top(), d(100), stamina.height()), &StudyViewController::clickTiliLogo);
    area(self->huoyueduImage_->frame(), &StudyViewController::clickHuoyueduLogo);
    area(self->rightLvImage_->frame(), &StudyViewController::clickZhunquelvLogo);
    area(self->headView_->frame(), &StudyViewController::toUser);
    area(self->xinButton_->frame(), &StudyViewController::openMail);
  });
}

void StudyViewController::delectView() {
  ++danmuGeneration_;
  for (const auto& row : danmuRows_) Alert::releaseView(row);
  danmuRows_.clear();
  for (const auto& area : tapAreas_) Alert::releaseView(area);
  tapAreas_.clear();
}
