#pragma once
// What the tests of the stand-in's routes over loopback HTTP start from: a
// stand-in of their own (the Harness), the demo student signed in, new
// students registered as the program registers them, and a student's coins.
#include "standin/StandinHarness.h"

#include <QString>
#include <gtest/gtest.h>

class StandinRoutes : public ::testing::Test {
 protected:
  standin_test::Harness h;
  QString demo = h.login("13800000000", "123456");

  // A new student with the password "pw"; its session token.
  QString registerStudent(const QString& mobile) {
    using standin_test::Harness;
    const standin_test::HttpResult code = h.requestCode(mobile, "1");
    const standin_test::HttpResult reg =
        h.postJson(h.api("/users"), Harness::signedBody("r", mobile, standin_test::md5("pw"),
                                                        QString::fromLatin1(code.headers.value("x-debug-code"))));
    return reg.object().value("token").toString();
  }
  int balance(const QString& token) { return h.get(h.web("/promos/points/point"), token).object().value("points").toInt(); }
};
