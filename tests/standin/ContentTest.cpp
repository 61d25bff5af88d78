// The sample content: what the screens rely on is there, and broken content
// folders are refused with a reason instead of being served.
#include "Content.h"
#include "StandinServer.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace standin;

namespace {

// Loads the shipped sample folder and checks what the study screens need: exactly three books,
// each with two or three units, and every question with a non-empty analysis and four options
// lettered in order.
TEST(SampleContent, HoldsWhatTheStudyScreensShow) {
  QString error;
  const auto c = Content::load(StandinServer::defaultContentDir(), &error);
  ASSERT_TRUE(c) << error.toStdString();
  ASSERT_EQ(c->books.size(), 3);
  bool tex = false, picture = false;
  for (const Book& b : c->books) {
    EXPECT_GE(b.units.size(), 2);
    EXPECT_LE(b.units.size(), 3);
    for (const Unit& u : b.units) {
      for (qint64 id : u.questionIds) {
        const Question& q = c->questions[id];
        // The tex and picture flags are OR-ed over every question of every unit, so one question
        // with inline TeX between \( and \) and one with an img tag under images/ is enough.
        tex |= q.content.contains("\\(") && q.content.contains("\\)");
        picture |= q.content.contains("<img") && q.content.contains("src=\"images/");
        EXPECT_FALSE(q.analysis.isEmpty());
        // QChar('A' + k) for k = 0..3 gives A to D, so the third option must start with "C. ".
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(q.options[k].startsWith(QString(QChar('A' + k)) + ". ")) << id;
      }
    }
  }
  EXPECT_TRUE(tex);
  EXPECT_TRUE(picture);
  ASSERT_FALSE(c->jobGroups.isEmpty());
  bool taskOne = false;
  // The first job group must hold a job whose id is 1; the other groups are not searched.
  for (const JobDef& j : c->jobGroups.first().jobs) taskOne |= j.id == 1;
  EXPECT_TRUE(taskOne);
  EXPECT_FALSE(c->bullets.isEmpty());
  EXPECT_FALSE(c->messages.isEmpty());
  EXPECT_FALSE(c->rankStudents.isEmpty());
  EXPECT_TRUE(QFile::exists(QDir(StandinServer::defaultContentDir()).filePath("images/q_st_graph.png")));
  // section('/', -1) keeps the last path segment of the avatar URL (for "a/b/face.png" that is
  // "face.png"), and that file must exist in the folder's images directory.
  EXPECT_TRUE(QFile::exists(QDir(StandinServer::defaultContentDir()).filePath("images/" +
                                                                              c->demo.profile.value("avatar").toString().section('/', -1))));
}

// Copies the sample content to a temporary folder, lets a case spoil one file,
// and expects the load to fail naming that file.
struct Spoil {
  // Used as the suffix of the generated test name, so it must be unique and alphanumeric.
  const char* name;
  // The spoiled file's name relative to the content folder; the load error must contain it.
  const char* file;
  // Mutates the parsed root object of that file in place.
  std::function<void(QJsonObject&)> edit;
};

class BrokenContent : public ::testing::TestWithParam<Spoil> {};

TEST_P(BrokenContent, IsRefusedWithTheFileNamed) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QDir source(StandinServer::defaultContentDir());
  // Only the top-level JSON files are copied into the temporary folder.
  for (const QString& f : source.entryList({"*.json"}, QDir::Files)) {
    ASSERT_TRUE(QFile::copy(source.filePath(f), dir.filePath(f)));
  }
  const Spoil spoil = GetParam();
  QFile f(dir.filePath(spoil.file));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The whole file is parsed as one object; the edit works on this copy, which is then written
  // back.
  QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
  f.close();
  spoil.edit(root);
  // Truncate drops the old contents, so no trailing bytes of a longer original remain after the
  // shorter rewrite.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(QJsonDocument(root).toJson());
  f.close();

  QString error;
  // The same spoiled folder must be refused by Content::load, with an error naming the file.
  EXPECT_FALSE(Content::load(dir.path(), &error));
  EXPECT_TRUE(error.contains(spoil.file)) << error.toStdString();

  // The server built on that folder must also refuse to start and give a non-empty errorString.
  StandinServer server({dir.path(), "k", {}});
  EXPECT_FALSE(server.start(0, 0));
  EXPECT_FALSE(server.errorString().isEmpty());
}

// QJsonObject and QJsonArray are values, so each level from the root down to the first question is
// copied out, and after the edit every level is written back in reverse order; leaving out any
// write-back would leave root unchanged.
QJsonObject firstQuestionEdited(QJsonObject root, const std::function<void(QJsonObject&)>& edit) {
  QJsonArray books = root["books"].toArray();
  QJsonObject book = books[0].toObject();
  QJsonArray units = book["units"].toArray();
  QJsonObject unit = units[0].toObject();
  QJsonArray questions = unit["questions"].toArray();
  QJsonObject q = questions[0].toObject();
  edit(q);
  questions[0] = q;
  unit["questions"] = questions;
  units[0] = unit;
  book["units"] = units;
  books[0] = book;
  root["books"] = books;
  return root;
}

// The name lambda turns each Spoil's name into the test suffix, giving names such as
// Cases/BrokenContent.IsRefusedWithTheFileNamed/AnswerE.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenContent,
    ::testing::Values(
        Spoil{"ThreeOptions", "books.json",
              [](QJsonObject& r) { r = firstQuestionEdited(r, [](QJsonObject& q) { q["options"] = QJsonArray{"A. 1", "B. 2", "C. 3"}; }); }},
        Spoil{"AnswerE", "books.json",
              [](QJsonObject& r) { r = firstQuestionEdited(r, [](QJsonObject& q) { q["answer"] = "E"; }); }},
        Spoil{"NoAnalysis", "books.json",
              [](QJsonObject& r) { r = firstQuestionEdited(r, [](QJsonObject& q) { q.remove("analysis"); }); }},
        Spoil{"UnknownSuggestedZone", "zones.json", [](QJsonObject& r) { r["suggestServer"] = 99; }},
        Spoil{"NoCards", "cards.json", [](QJsonObject& r) { r["items"] = QJsonArray{}; }},
        Spoil{"ShortDemoMobile", "demo.json", [](QJsonObject& r) { r["mobile"] = "123"; }}),
    [](const ::testing::TestParamInfo<Spoil>& info) { return std::string(info.param.name); });

}  // namespace
