#pragma once
// Window measures are kept in twips, as "Settings.ini" stores them: 15 twips
// make one pixel on the screen.
#include <QRect>
#include <QWidget>
#include <cmath>

constexpr int TwipsPerPixel = 15;

// Whole number nearest to x, halves to the even one.
inline int NearestInt(double x) { return static_cast<int>(std::nearbyint(x)); }

inline int PixelsFromTwips(double twips) { return NearestInt(twips / TwipsPerPixel); }
inline int TwipsFromPixels(int pixels) { return pixels * TwipsPerPixel; }

// Places w at a rectangle given in twips; the edges are converted, not the
// sizes, so neighbouring rectangles meet without gaps. Sizes below one pixel
// become one pixel.
inline void SetTwipsGeometry(QWidget* w, double left, double top, double width, double height) {
  if (!w) return;
  const int x0 = PixelsFromTwips(left), y0 = PixelsFromTwips(top);
  const int x1 = PixelsFromTwips(left + width), y1 = PixelsFromTwips(top + height);
  w->setGeometry(x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0));
}

inline int WidthTwips(const QWidget* w) { return TwipsFromPixels(w->width()); }
inline int HeightTwips(const QWidget* w) { return TwipsFromPixels(w->height()); }
