#pragma once
// The mall: the goods and their stock, goods orders (paid in coins; each
// order is checked and paid on its own), the delivery address of the last order, the direct top-ups of QQ
// coins, mobile data and phone credit (each checked by an SMS code: the first
// try is answered 406 with the number the code goes to), the exchange records
// with their "more" pages, and the red envelopes that come with goods orders.
//
// The sample goods, top-up products and envelope texts are "mall.json" of
// the content folder; the pictures are SVGs of its images folder, given out
// as absolute addresses on the picture host.
#include "Area.h"
#include "World.h"

#include <QJsonArray>
#include <QJsonObject>

namespace standin {

class MallArea : public Area {
 public:
  explicit MallArea(World& world);
  QStringList tables() const override;
  void seed() override;
  void addRoutes(Routes& routes) override;

  static constexpr int kRecordsPage = 20;
  static constexpr int kMaxRecordsPage = 50;
  static constexpr int kCommentLimit = 45;
  // The longest delivery texts, in characters: the recipient's name, the
  // region and the detailed address.
  static constexpr int kNameLimit = 20;
  static constexpr int kRegionLimit = 60;
  static constexpr int kDetailLimit = 100;

  // Why the content's mall file could not be read (empty when it was).
  QString contentError() const { return contentError_; }

 private:
  Reply mall(const Request& r);
  Reply order(const Request& r);
  Reply deliverAddress(const Request& r);
  Reply exchanges(const Request& r);
  Reply exchangesMore(const Request& r);
  Reply directProducts(const Request& r);
  Reply directTopUp(const Request& r);
  Reply takeEnvelope(const Request& r);
  Reply envelopePage(const Request& r);

  QJsonObject goodsJson(const Request& r, const QSqlQuery& q) const;
  QJsonArray records(const Request& r, QSqlQuery q) const;
  QJsonArray productsOf(const QString& kind) const;
  void seedDemoRecords();

  QJsonObject content_;
  QString contentError_;
};

}  // namespace standin
