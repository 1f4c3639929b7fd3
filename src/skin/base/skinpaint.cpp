/*
 * Builds skin images of a wanted size from pieces of a picture, and window regions from
 * black-and-white masks. Corners keep their own size while edges and the middle are stretched or
 * tiled; the pieces all go through TPieceCopier. A caller gives the skin's points for the original
 * size and for the new one, the latter as NewSkinParts works them out. For a region, the mask's
 * border strips are built at the new size, their black pixels become rectangle data, and that data
 * becomes a QRegion joined to the client rectangle.
 */
#include "skin/base/skinpaint.h"

#include <QImage>
#include <QPainter>
#include <QtEndian>
#include <vector>

#include "skin/base/fbitmap.h"

namespace tavrino::skin {
namespace {

// Moves pieces of one picture onto one target with plain source copies, stretching without smoothing
// where the two sizes differ.
class TPieceCopier {
 public:
  // A target without alpha takes the source's colours as they are, as the platform's copies do; Qt
  // would first scale them by the source's alpha.
  TPieceCopier(QImage& Dest, const QImage& Source)
      : FOpaque(!Dest.hasAlphaChannel() && Source.hasAlphaChannel() ? Source.convertToFormat(QImage::Format_RGB32)
                                                                    : QImage()),
        FSource(FOpaque.isNull() ? Source : FOpaque),
        FPainter(&Dest) {
    // Source mode replaces the target's pixels, alpha included, instead of blending with them, so
    // a later piece fully covers an earlier one.
    FPainter.setCompositionMode(QPainter::CompositionMode_Source);
    FPainter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  }

  // Pieces that shrink to nothing are skipped here, so the builders need not check each one.
  void Copy(const TRect& S, const TRect& D) {
    if (IsNullRect(S) || IsNullRect(D)) return;
    FPainter.drawImage(QRectF(D.ToQRect()), FSource, QRectF(S.ToQRect()));
  }

  // Repeats the source span [S0, S1) along x over [D0, D1); the rows stay those given. The last tile
  // is cut at D1. A span without length draws nothing.
  void TileX(int S0, int S1, int SrcTop, int SrcBottom, int D0, int D1, int DstTop, int DstBottom) {
    const int n = S1 - S0;
    if (n <= 0 || D1 < D0) return;
    // With a 10-pixel span over [0, 25) the third tile has c = 5 and only half of it is copied.
    // Where the span fits exactly, as over [0, 20), the extra last tile is cut to nothing and Copy
    // skips it.
    for (int k = 0; k <= (D1 - D0) / n; ++k) {
      const int c = std::max(0, D0 + (k + 1) * n - D1);
      Copy({S0, SrcTop, S1 - c, SrcBottom}, {D0 + k * n, DstTop, D0 + (k + 1) * n - c, DstBottom});
    }
  }

  // The same along y; the columns stay those given.
  void TileY(int S0, int S1, int SrcLeft, int SrcRight, int D0, int D1, int DstLeft, int DstRight) {
    const int n = S1 - S0;
    if (n <= 0 || D1 < D0) return;
    for (int k = 0; k <= (D1 - D0) / n; ++k) {
      const int c = std::max(0, D0 + (k + 1) * n - D1);
      Copy({SrcLeft, S0, SrcRight, S1 - c}, {DstLeft, D0 + k * n, DstRight, D0 + (k + 1) * n - c});
    }
  }

  // Qt allows one active painter on an image at a time, so PaintMiddle must draw through this one.
  QPainter& Painter() { return FPainter; }
  const QImage& Source() const { return FSource; }

 private:
  // FOpaque must stay declared before FSource, which may refer to it: members are set up in
  // declaration order. Otherwise FSource refers to the caller's picture, which has to outlive the
  // copier.
  const QImage FOpaque;
  const QImage& FSource;
  QPainter FPainter;
};

// Fills NewClRect from the source rectangle M: tiled both ways, stretched both ways, or stretched
// along one axis and tiled along the other. An empty source or target draws nothing.
void PaintMiddle(TPieceCopier& Copier, const TRect& M, const TRect& NewClRect,
                 bool StretchEffect, TbsStretchType StretchType) {
  const int CW = RectWidth(M), CH = RectHeight(M);
  const int NW = RectWidth(NewClRect), NH = RectHeight(NewClRect);
  if (CW <= 0 || CH <= 0 || NW <= 0 || NH <= 0) return;
  if (!StretchEffect) {
    for (int i = 0; i <= NW / CW; ++i)
      for (int j = 0; j <= NH / CH; ++j) {
        // What the tile would overshoot: with CW 8 and NW 20, the third column has ci = 4 and
        // copies four pixels.
        const int ci = std::max(0, CW * (i + 1) - NW), cj = std::max(0, CH * (j + 1) - NH);
        const int x = NewClRect.Left + CW * i, y = NewClRect.Top + CH * j;
        Copier.Copy({M.Left, M.Top, M.Right - ci, M.Bottom - cj}, {x, y, x + CW - ci, y + CH - cj});
      }
    return;
  }
  if (StretchType == bsstFull) {
    Copier.Copy(M, NewClRect);
    return;
  }
  // The middle stretched across one axis, then repeated along the other at its own size.
  const bool horz = StretchType == bsstHorz;
  // For bsstHorz the piece is CW x NH and repeats to the right; any other type left here gives NW
  // x CH, repeated downwards. Scaling once beforehand saves scaling for every tile.
  const QImage piece = Copier.Source().copy(M.ToQRect()).scaled(horz ? CW : NW, horz ? NH : CH, Qt::IgnoreAspectRatio,
                                                       Qt::FastTransformation);
  QPainter& p = Copier.Painter();
  // The clip cuts the last piece at the edge of NewClRect; restoring the painter keeps it from
  // limiting later copies.
  p.save();
  p.setClipRect(NewClRect.ToQRect());
  if (horz) {
    for (int k = 0; k <= NW / CW; ++k) p.drawImage(NewClRect.Left + k * CW, NewClRect.Top, piece);
  } else {
    for (int k = 0; k <= NH / CH; ++k) p.drawImage(NewClRect.Left, NewClRect.Top + k * CH, piece);
  }
  p.restore();
}

void AppendLE(QByteArray& Data, int32_t Value) {
  char bytes[4];
  qToLittleEndian(Value, bytes);
  Data.append(bytes, 4);
}

// The caller must make sure that four bytes exist at Offset.
int32_t ReadLE(const QByteArray& Data, qsizetype Offset) {
  return qFromLittleEndian<int32_t>(Data.constData() + Offset);
}

}  // namespace

// The left and top distances stay, and whatever hangs on the right or bottom edge moves with it:
// from width 100 to 160, a right point at 80 goes to 140. A size that is too small can make the
// points cross, which CreateSkinRegion tests for.
TbsSkinParts NewSkinParts(const TbsSkinParts& Parts, int SkinWidth, int SkinHeight, int NewWidth, int NewHeight) {
  const int dW = NewWidth - SkinWidth, dH = NewHeight - SkinHeight;
  TbsSkinParts n = Parts;
  n.RTPoint.X += dW;
  n.LBPoint.Y += dH;
  n.RBPoint.X += dW;
  n.RBPoint.Y += dH;
  n.ClRect.Right += dW;
  n.ClRect.Bottom += dH;
  return n;
}

// An image that already has the size keeps its pixels. Otherwise the old content stays at the top
// left and new area is white, which the mask code counts as outside. A size below 1 gives a null
// image.
void SetBitmapSize(QImage& Bitmap, int Width, int Height) {
  if (Width < 1 || Height < 1) {
    Bitmap = QImage();
    return;
  }
  if (Bitmap.width() == Width && Bitmap.height() == Height) return;
  QImage sized(Width, Height, Bitmap.isNull() ? QImage::Format_RGB32 : Bitmap.format());
  sized.fill(Qt::white);
  // The painter lives only in this block, because it must be finished before the image is moved.
  if (!Bitmap.isNull()) {
    QPainter p(&sized);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, Bitmap);
  }
  Bitmap = std::move(sized);
}

void BuildSkinImage(const TbsSkinParts& Parts, const TbsSkinParts& NewParts, QImage& Dest, const QImage& Picture,
                    const TRect& SkinRect, int NewWidth, int NewHeight, bool DrawClient, bool LeftStretch,
                    bool TopStretch, bool RightStretch, bool BottomStretch, bool StretchEffect,
                    TbsStretchType StretchType) {
  SetBitmapSize(Dest, NewWidth, NewHeight);
  // The names bind by position, so they depend on the field order of TbsSkinParts.
  const auto& [LT, RT, LB, RB, Cl] = Parts;
  const auto& [NLT, NRT, NLB, NRB, NCl] = NewParts;
  // Dest has its new size even when nothing is drawn.
  if (RB.X == LT.X || RB.Y == LT.Y || Picture.isNull() || Dest.isNull()) return;
  // Points in Parts count from the corner of SkinRect and need L and T added to address Picture;
  // those in NewParts count from Dest's corner.
  const int L = SkinRect.Left, T = SkinRect.Top;
  TPieceCopier c(Dest, Picture);

  // Edges.
  if (TopStretch)
    c.Copy({L + LT.X, T, L + RT.X, T + Cl.Top}, {NLT.X, 0, NRT.X, NCl.Top});
  else
    c.TileX(L + LT.X, L + RT.X, T, T + Cl.Top, NLT.X, NRT.X, 0, NCl.Top);
  if (BottomStretch)
    c.Copy({L + LB.X, T + Cl.Bottom, L + RB.X, SkinRect.Bottom}, {NLB.X, NCl.Bottom, NRB.X, NewHeight});
  else
    c.TileX(L + LB.X, L + RB.X, T + Cl.Bottom, SkinRect.Bottom, NLB.X, NRB.X, NCl.Bottom, NewHeight);
  if (LeftStretch)
    c.Copy({L, T + LT.Y, L + Cl.Left, T + LB.Y}, {0, NLT.Y, NCl.Left, NLB.Y});
  else
    c.TileY(T + LT.Y, T + LB.Y, L, L + Cl.Left, NLT.Y, NLB.Y, 0, NCl.Left);
  if (RightStretch)
    c.Copy({L + Cl.Right, T + RT.Y, SkinRect.Right, T + RB.Y}, {NCl.Right, NRT.Y, NewWidth, NRB.Y});
  else
    c.TileY(T + RT.Y, T + RB.Y, L + Cl.Right, SkinRect.Right, NRT.Y, NRB.Y, NCl.Right, NewWidth);

  // The L-shaped corners, in two pieces each.
  c.Copy({L, T, L + LT.X, T + Cl.Top}, {0, 0, NLT.X, NCl.Top});
  // The leg below the top-left piece: between the client's top and LT.Y the corner is only as wide
  // as the left border. When LT.Y equals Cl.Top the leg is empty and the corner is a plain
  // rectangle.
  c.Copy({L, T + Cl.Top, L + Cl.Left, T + LT.Y}, {0, NCl.Top, NCl.Left, NLT.Y});
  c.Copy({L + RT.X, T, SkinRect.Right, T + Cl.Top}, {NRT.X, 0, NewWidth, NCl.Top});
  c.Copy({L + Cl.Right, T + Cl.Top, SkinRect.Right, T + RT.Y}, {NCl.Right, NCl.Top, NewWidth, NRT.Y});
  c.Copy({L, T + LB.Y, L + Cl.Left, SkinRect.Bottom}, {0, NLB.Y, NCl.Left, NewHeight});
  c.Copy({L + Cl.Left, T + Cl.Bottom, L + LB.X, SkinRect.Bottom}, {NCl.Left, NCl.Bottom, NLB.X, NewHeight});
  c.Copy({L + RB.X, T + Cl.Bottom, SkinRect.Right, SkinRect.Bottom}, {NRB.X, NCl.Bottom, NewWidth, NewHeight});
  c.Copy({L + Cl.Right, T + RB.Y, SkinRect.Right, T + Cl.Bottom}, {NCl.Right, NRB.Y, NewWidth, NCl.Bottom});

  if (DrawClient)
    PaintMiddle(c, {L + Cl.Left, T + Cl.Top, L + Cl.Right, T + Cl.Bottom}, NCl, StretchEffect, StretchType);
}

void StretchSkinRect(QImage& Dest, const QImage& Picture, const TRect& R, const TRect& ClRect, bool DrawClient) {
  // With the corner points on the client's own corners, the corners become plain rectangles.
  auto corners = [](const TRect& c) {
    return TbsSkinParts{{c.Left, c.Top}, {c.Right, c.Top}, {c.Left, c.Bottom}, {c.Right, c.Bottom}, c};
  };
  TRect newCl = ClRect;
  // Keeps the right border's width: for R 30 wide, ClRect.Right 25 and Dest 100 wide this gives
  // 95, again five pixels from the edge. Dest must have its final size before the call.
  newCl.Right = Dest.width() + ClRect.Right - RectWidth(R);
  newCl.Bottom = Dest.height() + ClRect.Bottom - RectHeight(R);
  BuildSkinImage(corners(ClRect), corners(newCl), Dest, Picture, R, Dest.width(), Dest.height(), DrawClient, true,
                 true, true, true, true, bsstFull);
}

// A bar with fixed ends and a stretched or tiled middle. The height comes from R and the unnamed
// height parameter is ignored. If the ends leave less than no room, TileX draws nothing.
void BuildHorzSkinImage(int LeftWidth, int RightWidth, QImage& Dest, const QImage& Picture, const TRect& R,
                        int NewWidth, int, bool Stretch) {
  SetBitmapSize(Dest, NewWidth, RectHeight(R));
  if (Dest.isNull()) return;
  const int W = Dest.width(), H = Dest.height();
  TPieceCopier c(Dest, Picture);
  if (LeftWidth != 0) c.Copy({R.Left, R.Top, R.Left + LeftWidth, R.Bottom}, {0, 0, LeftWidth, H});
  if (RightWidth != 0) c.Copy({R.Right - RightWidth, R.Top, R.Right, R.Bottom}, {W - RightWidth, 0, W, H});
  const TRect M{R.Left + LeftWidth, R.Top, R.Right - RightWidth, R.Bottom};
  if (Stretch)
    c.Copy(M, {LeftWidth, 0, W - RightWidth, H});
  else
    c.TileX(M.Left, M.Right, M.Top, M.Bottom, LeftWidth, W - RightWidth, 0, H);
}

// Only the stretch between the two ends is used, spread over the full width of Dest.
void BuildHorzFillImage(int LeftWidth, int RightWidth, QImage& Dest, const QImage& Picture, const TRect& R,
                        int NewWidth, int, bool Stretch) {
  SetBitmapSize(Dest, NewWidth, RectHeight(R));
  if (Dest.isNull()) return;
  TPieceCopier c(Dest, Picture);
  const TRect M{R.Left + LeftWidth, R.Top, R.Right - RightWidth, R.Bottom};
  if (Stretch)
    c.Copy(M, {0, 0, Dest.width(), Dest.height()});
  else
    c.TileX(M.Left, M.Right, M.Top, M.Bottom, 0, Dest.width(), 0, Dest.height());
}

// The upright counterpart of BuildHorzSkinImage: the width comes from R, and the top and bottom
// parts keep their height.
void BuildVertSkinImage(int TopHeight, int BottomHeight, QImage& Dest, const QImage& Picture, const TRect& R, int,
                        int NewHeight, bool Stretch) {
  SetBitmapSize(Dest, RectWidth(R), NewHeight);
  if (Dest.isNull()) return;
  const int W = Dest.width(), H = Dest.height();
  TPieceCopier c(Dest, Picture);
  if (TopHeight != 0) c.Copy({R.Left, R.Top, R.Right, R.Top + TopHeight}, {0, 0, W, TopHeight});
  if (BottomHeight != 0) c.Copy({R.Left, R.Bottom - BottomHeight, R.Right, R.Bottom}, {0, H - BottomHeight, W, H});
  const TRect M{R.Left, R.Top + TopHeight, R.Right, R.Bottom - BottomHeight};
  if (Stretch)
    c.Copy(M, {0, TopHeight, W, H - BottomHeight});
  else
    c.TileY(M.Top, M.Bottom, M.Left, M.Right, TopHeight, H - BottomHeight, 0, W);
}

void BuildBorderStrips(const TbsSkinParts& Parts, const TbsSkinParts& NewParts, QImage& LeftStrip, QImage& TopStrip,
                       QImage& RightStrip, QImage& BottomStrip, const QImage& Picture, const TRect& SkinRect,
                       int NewWidth, int NewHeight, bool LeftStretch, bool TopStretch, bool RightStretch,
                       bool BottomStretch) {
  const auto& [LT, RT, LB, RB, ClRect] = Parts;
  const TRect& Cl = ClRect;  // captured below: clang 14 cannot capture a structured binding
  const auto& [NLT, NRT, NLB, NRB, NCl] = NewParts;
  const int L = SkinRect.Left, T = SkinRect.Top;
  const int tH = NCl.Top, bH = NewHeight - NCl.Bottom;

  if (NewWidth > 0 && tH > 0 && RT.X - LT.X > 0) {
    SetBitmapSize(TopStrip, NewWidth, tH);
    TPieceCopier c(TopStrip, Picture);
    // Tiling runs over the whole strip, from x = 0 rather than from the left point, so the corner
    // pieces have to be drawn after it to cover its ends.
    if (TopStretch)
      c.Copy({L + LT.X, T, L + RT.X, T + tH}, {NLT.X, 0, NRT.X, tH});
    else
      c.TileX(L + LT.X, L + RT.X, T, T + tH, 0, NewWidth, 0, tH);
    c.Copy({L, T, L + LT.X, T + tH}, {0, 0, NLT.X, tH});
    c.Copy({L + RT.X, T, SkinRect.Right, T + tH}, {NRT.X, 0, NewWidth, tH});
  }
  if (NewWidth > 0 && bH > 0 && RB.X - LB.X > 0) {
    SetBitmapSize(BottomStrip, NewWidth, bH);
    TPieceCopier c(BottomStrip, Picture);
    // The source rows are counted up from the skin's bottom edge, so they match the strip's
    // height.
    const int top = SkinRect.Bottom - bH, bottom = SkinRect.Bottom;
    if (BottomStretch)
      c.Copy({L + LB.X, top, L + RB.X, bottom}, {NLB.X, 0, NRB.X, bH});
    else
      c.TileX(L + LB.X, L + RB.X, top, bottom, 0, NewWidth, 0, bH);
    c.Copy({L, top, L + LB.X, bottom}, {0, 0, NLB.X, bH});
    c.Copy({L + RB.X, top, SkinRect.Right, bottom}, {NRB.X, 0, NewWidth, bH});
  }

  // The top and bottom strips must be done before this line, since their heights decide how much
  // is left for the sides. A strip that was not built counts with the height its image had on
  // entry.
  const int V = NewHeight - BottomStrip.height() - TopStrip.height();
  // A side band: its middle rows stretched or tiled over V, then the rows above and below the points.
  auto side = [&](QImage& strip, int width, int srcLeft, int srcRight, int topY, int bottomY, bool stretch) {
    // With Cl.Top 20, topY 30, bottomY 70, Cl.Bottom 80 and V 200, the fixed rows go to 0..10 and
    // 190..200. Stretching fills 10..190 between them; tiling fills all of 0..200, and the fixed
    // rows are then drawn over it.
    SetBitmapSize(strip, width, V);
    TPieceCopier c(strip, Picture);
    if (stretch)
      c.Copy({srcLeft, T + topY, srcRight, T + bottomY}, {0, topY - Cl.Top, width, V + bottomY - Cl.Bottom});
    else
      c.TileY(T + topY, T + bottomY, srcLeft, srcRight, 0, V, 0, width);
    if (topY - Cl.Top > 0) c.Copy({srcLeft, T + Cl.Top, srcRight, T + topY}, {0, 0, width, topY - Cl.Top});
    if (Cl.Bottom - bottomY > 0)
      c.Copy({srcLeft, T + bottomY, srcRight, T + Cl.Bottom}, {0, V + bottomY - Cl.Bottom, width, V});
  };
  if (NCl.Left > 0 && V > 0 && LB.Y - LT.Y > 0) side(LeftStrip, NCl.Left, L, L + NCl.Left, LT.Y, LB.Y, LeftStretch);
  const int RW = NewWidth - NCl.Right;
  if (RW >= 1 && V >= 1 && RB.Y - RT.Y >= 1)
    side(RightStrip, RW, L + Cl.Right, SkinRect.Right, RT.Y, RB.Y, RightStretch);
}

// Like BuildBorderStrips, but the mask is a picture of its own starting at (0, 0), and the middles
// are tiled in all four strips. The strips come in another order here, top before left, and the
// compiler cannot notice a mix-up.
void BuildMaskBorderStrips(const TbsSkinParts& Parts, const TbsSkinParts& NewParts, const QImage& Mask,
                           QImage& TopStrip, QImage& LeftStrip, QImage& RightStrip, QImage& BottomStrip, int NewWidth,
                           int) {
  const auto& [LT, RT, LB, RB, ClRect] = Parts;
  const TRect& Cl = ClRect;  // captured below: clang 14 cannot capture a structured binding
  const auto& [NLT, NRT, NLB, NRB, NCl] = NewParts;
  const int H = RectHeight(NCl);

  auto side = [&](QImage& strip, int srcLeft, int srcRight, int topY, int bottomY) {
    const int width = srcRight - srcLeft;
    // An empty strip starts out white, so places that no piece reaches stay outside the region.
    SetBitmapSize(strip, width, H);
    TPieceCopier c(strip, Mask);
    if (bottomY != topY) c.TileY(topY, bottomY, srcLeft, srcRight, 0, H, 0, width);
    if (topY - Cl.Top > 0) c.Copy({srcLeft, Cl.Top, srcRight, topY}, {0, 0, width, topY - Cl.Top});
    if (Cl.Bottom - bottomY > 0) c.Copy({srcLeft, bottomY, srcRight, Cl.Bottom}, {0, H - (Cl.Bottom - bottomY), width, H});
  };
  if (Cl.Left > 0 && H > 0) side(LeftStrip, 0, Cl.Left, LT.Y, LB.Y);
  if (Mask.width() - Cl.Right > 0 && H > 0) side(RightStrip, Cl.Right, Mask.width(), RT.Y, RB.Y);

  if (NewWidth > 0 && Cl.Top > 0) {
    SetBitmapSize(TopStrip, NewWidth, Cl.Top);
    TPieceCopier c(TopStrip, Mask);
    if (RT.X != LT.X) c.TileX(LT.X, RT.X, 0, Cl.Top, NLT.X, NRT.X, 0, Cl.Top);
    c.Copy({0, 0, LT.X, Cl.Top}, {0, 0, LT.X, Cl.Top});
    c.Copy({RT.X, 0, Mask.width(), Cl.Top}, {NRT.X, 0, NewWidth, Cl.Top});
  }
  const int BH = Mask.height() - Cl.Bottom;
  if (NewWidth >= 1 && BH >= 1) {
    SetBitmapSize(BottomStrip, NewWidth, BH);
    TPieceCopier c(BottomStrip, Mask);
    if (RB.X != LB.X) c.TileX(LB.X, RB.X, Cl.Bottom, Mask.height(), NLB.X, NRB.X, 0, BH);
    c.Copy({0, Cl.Bottom, LB.X, Mask.height()}, {0, 0, LB.X, BH});
    c.Copy({RB.X, Cl.Bottom, Mask.width(), Mask.height()}, {NRB.X, 0, NewWidth, BH});
  }
}

// Turns each horizontal run of pure black pixels into a rectangle one row high. Black pixels 2 to
// 4 in row 3 give (2, 3, 5, 4) before the offset, right and bottom exclusive. Returns the size of
// Data in bytes, or 0 with Data unchanged for a null mask; a mask without black still gives the
// 32-byte header.
int BuildMaskRegionData(const QImage& Mask, int OffsetX, int OffsetY, QByteArray& Data) {
  if (Mask.isNull()) return 0;
  const TbsFBitmap fb(Mask);
  // The rectangles grow with the mask instead of living in a fixed buffer.
  std::vector<TRect> rects;
  for (int y = 0; y < fb.Height; ++y) {
    const TFBColor* row = fb.Pixels[y];
    int x = 0;
    while (x < fb.Width) {
      auto black = [&](int i) { return row[i].r == 0 && row[i].g == 0 && row[i].b == 0; };
      if (!black(x)) {
        ++x;
        continue;
      }
      const int x0 = x;
      while (x < fb.Width && black(x)) ++x;
      rects.push_back({x0 + OffsetX, y + OffsetY, x + OffsetX, y + OffsetY + 1});
    }
  }
  QByteArray block;
  block.reserve(32 + 16 * qsizetype(rects.size()));
  // Eight header values, then four per rectangle. The count lies at byte 8, where RegionFromData
  // reads it.
  for (int32_t v : {32, 1, int32_t(rects.size()), 0, OffsetX, OffsetY, OffsetX + fb.Width, OffsetY + fb.Height})
    AppendLE(block, v);
  for (const TRect& r : rects)
    for (int32_t v : {r.Left, r.Top, r.Right, r.Bottom}) AppendLE(block, v);
  Data = std::move(block);
  return int(Data.size());
}

QRegion RegionFromData(const QByteArray& Data) {
  if (Data.size() < 32) return QRegion();
  // The count is held to the rectangles the data has room for, so the reads below stay inside it.
  const qsizetype n = std::min<qsizetype>(ReadLE(Data, 8), (Data.size() - 32) / 16);
  if (n <= 0) return QRegion();
  std::vector<TRect> rects(n);
  for (qsizetype i = 0; i < n; ++i) {
    const qsizetype o = 32 + 16 * i;
    rects[i] = {ReadLE(Data, o), ReadLE(Data, o + 4), ReadLE(Data, o + 8), ReadLE(Data, o + 12)};
  }
  // Rows of runs sorted by y and x, as the mask reader makes them, go in as bands directly: rows with
  // the same runs merge into one band. Anything else is united rectangle by rectangle.
  bool rows = true;
  for (qsizetype i = 0; i < n && rows; ++i) {
    const TRect& r = rects[i];
    rows = r.Bottom == r.Top + 1 && r.Right > r.Left;
    if (i > 0) {
      const TRect& p = rects[i - 1];
      // Runs of one row need a gap between them; touching runs take the general path.
      rows = rows && (r.Top > p.Top || (r.Top == p.Top && r.Left > p.Right));
    }
  }
  if (!rows) {
    QRegion region;
    for (const TRect& r : rects)
      if (!IsNullRect(r)) region += r.ToQRect();
    return region;
  }
  // QRegion::setRects takes rectangles sorted by row and column, without overlap, where those
  // sharing rows have the same top and bottom. Three rows with the one run 2..5 become a single
  // rectangle three rows high.
  std::vector<QRect> bands;
  size_t bandStart = 0, bandRows = 0;  // the last band in `bands` and how many runs each of its rows has
  qsizetype i = 0;
  while (i < n) {
    qsizetype j = i;
    while (j < n && rects[j].Top == rects[i].Top) ++j;
    const size_t runs = size_t(j - i);
    // QRect's bottom() and right() are inclusive, hence the + 1 against the exclusive edges of
    // TRect.
    bool same = !bands.empty() && bandRows == runs && bands[bandStart].bottom() + 1 == rects[i].Top;
    for (size_t k = 0; same && k < runs; ++k)
      same = bands[bandStart + k].left() == rects[i + k].Left && bands[bandStart + k].right() + 1 == rects[i + k].Right;
    if (same) {
      // Each run is one row high, so its top is also the band's new inclusive bottom.
      for (size_t k = 0; k < runs; ++k) bands[bandStart + k].setBottom(rects[i].Top);
    } else {
      bandStart = bands.size();
      bandRows = runs;
      for (qsizetype k = i; k < j; ++k) bands.push_back(rects[k].ToQRect());
    }
    i = j;
  }
  QRegion region;
  region.setRects(bands.data(), int(bands.size()));
  return region;
}

// No value means a null mask; a mask without black pixels gives an empty region.
std::optional<QRegion> CreateRegionFromMask(const QImage& Mask) {
  QByteArray data;
  if (BuildMaskRegionData(Mask, 0, 0, data) == 0) return std::nullopt;
  return RegionFromData(data);
}

std::optional<QRegion> CreateSkinRegion(const TbsSkinParts& Parts, const TbsSkinParts& NewParts, const QImage& Mask,
                                        int NewWidth, int NewHeight) {
  const TbsSkinParts& N = NewParts;
  // At a size too small for the skin the corner points cross, and there is no region to build.
  if (N.RTPoint.X < N.LTPoint.X || N.LBPoint.Y < N.LTPoint.Y) return std::nullopt;
  if (IsNullRect(N.ClRect)) return std::nullopt;
  // These start out null, so a border the mask does not have adds nothing.
  QImage top, left, right, bottom;
  BuildMaskBorderStrips(Parts, NewParts, Mask, top, left, right, bottom, NewWidth, NewHeight);
  // The client area belongs to the region as a whole; the mask shapes only the border around it.
  QRegion rgn(N.ClRect.ToQRect());
  auto add = [&](const QImage& strip, int x, int y) {
    QByteArray data;
    if (!strip.isNull() && BuildMaskRegionData(strip, x, y, data) > 0) rgn += RegionFromData(data);
  };
  // The offsets put each strip at its place around the client rectangle, the sides starting at its
  // top.
  add(top, 0, 0);
  add(bottom, 0, N.ClRect.Bottom);
  add(left, 0, N.ClRect.Top);
  add(right, N.ClRect.Right, N.ClRect.Top);
  return rgn;
}

}  // namespace tavrino::skin
