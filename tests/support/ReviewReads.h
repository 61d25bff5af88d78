#pragma once
// What a student sees of the answer review's questions, for its screen tests
// and its real-engine test: whether a question's page is whole, and whether
// every question the pager shows any part of is.
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "study/LookResultViewController.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace review_reads {

// Every web page of question q made, loaded and placed under the one above,
// the question laid out down to its explanation, and everything on it shown.
inline ::testing::AssertionResult questionLaidOut(const LookResultViewController& review, int q) {
  const auto& page = review.page(q);
  if (!page.webView || !page.explanation) return ::testing::AssertionFailure() << "question " << q << " has no pages";
  std::vector<std::shared_ptr<ui::WebView>> pages{page.webView};
  pages.insert(pages.end(), page.options.begin(), page.options.end());
  pages.push_back(page.explanation);
  for (const auto& p : pages) {
    if (!p) return ::testing::AssertionFailure() << "question " << q << " lacks an option page";
    if (p->isLoading() || !p->hasFinishedLoad())
      return ::testing::AssertionFailure() << "question " << q << " is still loading";
  }
  for (std::size_t i = 1; i + 1 < pages.size(); ++i)
    if (std::abs(pages[i]->frame().y() - pages[i - 1]->frame().bottom()) > 0.01)
      return ::testing::AssertionFailure() << "question " << q << ": page " << i << " is not under the one above";
  if (!page.complete || std::abs(page.scrollView->contentSize().height() - page.explanation->frame().bottom()) > 0.01)
    return ::testing::AssertionFailure() << "question " << q << " is not placed down to its explanation";
  for (const auto& v : page.scrollView->subviews())
    if (v->isHidden()) return ::testing::AssertionFailure() << "question " << q << " is still hidden";
  return ::testing::AssertionSuccess();
}

// Every question the pager shows any part of is laid out.
inline ::testing::AssertionResult shownQuestionsLaidOut(const LookResultViewController& review) {
  const double w = review.scrollView()->frame().width();
  const double x = review.scrollView()->contentOffset().x();
  for (int q = 0; q < review.questionCount(); ++q) {
    if (w * (q + 1) <= x + 0.5 || w * q >= x + w - 0.5) continue;
    if (auto r = questionLaidOut(review, q); !r) return r << " at " << x / w << " pages";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace review_reads
