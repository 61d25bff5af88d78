// The MathJax bundle that question pages load: made from Debian's files, one
// script that marks every part it holds as loaded (so MathJax fetches none of
// them) and stands for the configuration the pages name; written into the
// data folder for the owner alone, and only there is it allowed to pages.
#include "platform/core/Settings.h"
#include "platform/ui/MathJaxBundle.h"
#include "platform/ui/WebAddressPolicy.h"
#include "session/ToolUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using ui::MathJaxBundle;

namespace {

const QString kDebian = QString::fromLatin1(MathJaxBundle::kDebianFolder);

bool debianMathJax() { return QFile::exists(kDebian + "/MathJax.js"); }

class DataFolder : public ::testing::Test {
 protected:
  QTemporaryDir data;
  QString saved;
  void SetUp() override {
    saved = platform::Settings::current().dataDir;
    platform::Settings::current().dataDir = data.path();
  }
  void TearDown() override { platform::Settings::current().dataDir = saved; }
};

TEST(MathJaxBundleText, HoldsEveryPartItMarksAsLoadedAndNamesTheConfiguration) {
  if (!debianMathJax()) GTEST_SKIP() << "libjs-mathjax is not installed";
  const QString root = QUrl::fromLocalFile(kDebian).toString();
  const QByteArray text = MathJaxBundle::build(kDebian, root);
  ASSERT_FALSE(text.isEmpty());
  // Marked as loading before MathJax.js runs, then completed by the parts
  // themselves: a part marked but missing would leave MathJax waiting forever.
  const int marks = text.indexOf("MathJax.Ajax.Preloading(");
  const int core = text.indexOf("MathJax.Hub.Startup");
  ASSERT_GE(marks, 0);
  ASSERT_GT(core, marks);
  const QByteArray list = text.mid(marks, text.indexOf(')', marks) - marks);
  const QRegularExpression quoted("\"\\[MathJax\\]/([^\"]+)\"");
  int parts = 0;
  for (auto it = quoted.globalMatch(QString::fromUtf8(list)); it.hasNext();) {
    const QString part = it.next().captured(1);
    ++parts;
    if (part.startsWith("config/")) continue;
    QFile f(kDebian + "/" + part);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << part.toStdString();
    EXPECT_TRUE(text.contains(f.readAll())) << part.toStdString() << " is marked but not held";
  }
  EXPECT_GE(parts, 10);
  EXPECT_TRUE(text.contains("\"[MathJax]/config/TeX-AMS-MML_HTMLorMML.js\""));
  EXPECT_TRUE(text.trimmed().endsWith("MathJax.Ajax.loadComplete(\"[MathJax]/config/TeX-AMS-MML_HTMLorMML.js\");"));
  // What it does not hold comes from Debian's folder.
  EXPECT_TRUE(text.contains("root:\"" + root.toUtf8() + "\""));
  EXPECT_TRUE(text.contains("output/CommonHTML"));
}

TEST(MathJaxBundleText, AMissingPartMakesNoBundle) {
  if (!debianMathJax()) GTEST_SKIP() << "libjs-mathjax is not installed";
  QTemporaryDir copy;
  ASSERT_TRUE(QFile::copy(kDebian + "/MathJax.js", copy.filePath("MathJax.js")));
  EXPECT_TRUE(MathJaxBundle::build(copy.path(), "file:///x").isEmpty());
  EXPECT_TRUE(MathJaxBundle::build(copy.filePath("none"), "file:///x").isEmpty());
}

TEST_F(DataFolder, PagesLoadTheBundleFromTheDataFolderOwnerOnly) {
  if (!debianMathJax()) GTEST_SKIP() << "libjs-mathjax is not installed";
  const QUrl url(ToolUtils::mathJaxScriptUrl());
  ASSERT_TRUE(url.isLocalFile());
  EXPECT_EQ(url.query(), "config=TeX-AMS-MML_HTMLorMML");
  const QString path = MathJaxBundle::bundlePath(data.path());
  EXPECT_EQ(QFileInfo(url.toLocalFile()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
  EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther),
            QFileDevice::Permissions());
  EXPECT_TRUE(ui::WebAddressPolicy::isAllowed(url));
  // Another file beside it is not.
  EXPECT_FALSE(ui::WebAddressPolicy::isAllowed(QUrl::fromLocalFile(data.filePath("mathjax/other.js"))));
  EXPECT_TRUE(ToolUtils::getHtmlString("\\(x\\)").contains(url.toString()));

  // Gone (a cleaned data folder): it is written again.
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_EQ(QUrl(ToolUtils::mathJaxScriptUrl()).toLocalFile(), url.toLocalFile());
  EXPECT_TRUE(QFile::exists(path));
}

TEST_F(DataFolder, WithoutAFolderToWriteToPagesLoadDebiansMathJax) {
  QFile blocker(data.filePath("mathjax"));  // a file where the folder would go
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_EQ(ToolUtils::mathJaxScriptUrl(),
            "file:///usr/share/javascript/mathjax/MathJax.js?config=TeX-AMS-MML_HTMLorMML");
}

}  // namespace
