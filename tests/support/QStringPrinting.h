#pragma once
// Failure messages and printed values in readable text: a QString shows as its
// characters. One definition for every test helper header, so that a test
// program compiled in batches (unity build) sees it once.
#include <QString>
#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
