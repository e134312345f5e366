// MeshEdit: drawing one frame. Projection and culling, then the enabled
// render passes chunk by chunk (terrain, highlight overlay, wireframe,
// triangle centres), the brush pick and outline, and the info text.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/MemoryReserve.h"
#include "platform/VarnGL.h"
#include "terrain/DtexTag.h"
#include "terrainui/MeshEdit.h"
#include "toolkit/Render.h"
#include "toolkit/WindowSystem.h"
#include "toolkitdata/BitmapFont.h"

// One RGB colour per terrain type, indexed by a 4-bit type. Used by the terrain-type highlight
// mode and by the rows of the new-from-terrain dialog.
const uint8_t kTerrainTypeColors[16][3] = {
    {32, 32, 255},   {32, 32, 186},   {32, 32, 144},   {32, 32, 102},  {192, 128, 128}, {255, 48, 48},
    {255, 255, 255}, {255, 255, 128}, {144, 144, 144}, {192, 160, 128}, {207, 207, 207}, {144, 184, 144},
    {255, 255, 255}, {255, 255, 255}, {32, 144, 32},   {32, 255, 32}};

namespace {

// Indexed by highlightMode_, in the order F7 and the menu cycle through.
const char* const kHighlightModeNames[3] = {"Texture Index", "Reflectivity", "Terrain Type"};

const char* OnOff(int on) { return on ? "ON" : "OFF"; }
// Every shape other than Square, Round included, falls through to "Round".
const char* BrushShapeName(BrushShape shape) {
  switch (shape) {
    case BrushShape::Square: return "Square";
    case BrushShape::Round: break;
  }
  return "Round";
}

// The box, in window coordinates of a view cw x ch (y up), of the points
// xyz (floats: three per point) through the model and projection matrices.
// False when a point is nearer than the near plane (1): what is drawn from
// them is clipped there and no longer bounded by the points' picture.
bool WindowBox(const float* xyz, size_t floats, const float m[16], const float p[16], int cw, int ch, double* x0,
               double* y0, double* x1, double* y1) {
  *x0 = *y0 = 1e9, *x1 = *y1 = -1e9;
  // Only whole triples are read, so 1 or 2 trailing floats are ignored. The matrices are
  // column-major as OpenGL stores them: eye = m·point, then clip = p·eye.
  for (size_t i = 0; i + 2 < floats; i += 3) {
    double eye[4], clip[4];
    for (int r = 0; r < 4; ++r) eye[r] = m[r] * xyz[i] + m[4 + r] * xyz[i + 1] + m[8 + r] * xyz[i + 2] + m[12 + r];
    for (int r = 0; r < 4; ++r) clip[r] = p[r] * eye[0] + p[4 + r] * eye[1] + p[8 + r] * eye[2] + p[12 + r] * eye[3];
    // With the glFrustum projection set up in draw, clip w equals the eye-space distance, and the
    // near plane is 1. The first point with w < 1 ends the scan, leaving the box half-built, which
    // callers treat as unbounded.
    if (clip[3] < 1.0) return false;
    // Normalised coordinates run from -1 to 1. With cw = 800, an x/w of -1 maps to 0, 0 maps to
    // 400 and 1 maps to 800.
    const double wx = (clip[0] / clip[3] + 1) * 0.5 * cw, wy = (clip[1] / clip[3] + 1) * 0.5 * ch;
    *x0 = std::min(*x0, wx), *x1 = std::max(*x1, wx);
    *y0 = std::min(*y0, wy), *y1 = std::max(*y1, wy);
  }
  return true;
}

// Without the extension entry point this does nothing, and all texturing stays on unit 0.
void ActiveTexture(unsigned unit) {
  if (VarnGL_ActiveTexture) VarnGL_ActiveTexture(unit);
}

}  // namespace

// ---- pass set-ups --------------------------------------------------------------------------

// Texture unit 1 modulates the layer's colour by its detail texture, doubled so that a
// mid-grey texel leaves the colour as it is; the unit starts with no texture bound.
void MeshSetUpDetailCombine() {
  ActiveTexture(GL_TEXTURE1);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_MODULATE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB, GL_PREVIOUS);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB, GL_TEXTURE);
  // Alpha passes through from the previous stage, so the layer vertices' own alpha still drives
  // blending.
  glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
  glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA, GL_PREVIOUS);
  glTexEnvi(GL_TEXTURE_ENV, GL_RGB_SCALE, 2);
  // Applies to unit 1, which stays the active unit. drawTerrainCells enables it per batch and
  // switches back to unit 0 at its end.
  glDisable(GL_TEXTURE_2D);
}

// All attributes are pushed on begin and popped on end, so the depth function, blend function and
// offset do not leak into later passes. The polygon offset pushes the filled terrain back, so
// wireframe lines at the same depth win. GL_BLEND is enabled here, and drawTerrainCells reads this
// state as the pass's own.
void MeshSetupTerrainPass(int begin) {
  if (begin) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    glDepthFunc(GL_LEQUAL);
    glColor4ub(255, 255, 255, 255);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_TEXTURE_2D);
    glPopAttrib();
  }
}

// No attributes are pushed. The offset is on only between begin and end, and GL_LEQUAL stays set
// after the pass. The colour is reset to white at both ends.
void MeshSetupHighlightPass(int begin) {
  if (begin) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  glColor4ub(255, 255, 255, 255);
}

// The glBegin here and the glEnd in the end call bracket the whole chunk. drawWireframeCells
// therefore only issues colours and vertices.
void MeshSetupWireframePass(int begin) {
  if (begin) {
    // The yellow outlines of painted triangles lie exactly on the red lines
    // drawn before them: they pass the depth test only with GL_LEQUAL, and
    // the highlight pass (which also sets it) may be off.
    glDepthFunc(GL_LEQUAL);
    glColor4ub(255, 0, 0, 255);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glBegin(GL_TRIANGLES);
  } else {
    glEnd();
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColor4ub(255, 255, 255, 255);
  }
}

// Like the wireframe pass, it keeps one GL_POINTS block open for drawTriangleCentres' vertices.
void MeshSetupPointPass(int begin) {
  if (begin) {
    glPointSize(2);
    glBegin(GL_POINTS);
  } else {
    glEnd();
  }
}

// ---- culling and waves -------------------------------------------------------------------------

void MeshEdit::cullChunks(const float rot[16]) {
  // While media animate, chunks are culled with the waves' largest amplitude as a margin, so
  // liquid lifted beyond its resting box is not dropped.
  CullChunks(model_.chunks(), frustum_, camera_, rot, view_.animateMedia ? waves_.maxAmplitude : 0.0f);
}

// Leaves position unchanged when animation is off, there is no mesh, the vertex is outside the
// mesh or it is not a liquid vertex.
void MeshEdit::waveVertex(int column, int row, float position[3]) const {
  const TerrainMesh* mesh = model_.mesh();
  if (!view_.animateMedia || !mesh || column < 0 || row < 0 || column >= mesh->vertexColumns || row >= mesh->vertexRows)
    return;
  if (!(mesh->vertex(column, row).flags & TerrainFlags::kLiquidVertex)) return;
  // Column 2, row 1 at tick 100 gives 754 + 211 + 50 = 1015. The tick is masked to 16 bits, so the
  // phase repeats every 65536 ticks.
  const float phase = static_cast<float>(377 * column + 211 * row + (frame_.tickCount & 0xFFFF) / 2);
  for (int i = 0; i < 3; ++i) position[i] += std::sin(phase * waves_.frequency[i]) * waves_.amplitude[i];
}

// ---- passes ------------------------------------------------------------------------------------

CornerVertex CornerOf(const MeshEdit& editor, const MeshChunk& chunk, int c, int r) {
  // x is the column and z the row, while y is the raw stored height, scaled by 1/512 only through
  // the model-view matrix draw sets up. The wave offset is added afterwards.
  CornerVertex out;
  out.column = c;
  out.row = r;
  out.position[0] = static_cast<float>(c);
  out.position[1] = static_cast<float>(chunk.heights[r - chunk.row0][c - chunk.column0]);
  out.position[2] = static_cast<float>(r);
  editor.waveVertex(c, r, out.position);
  out.u = ChunkTexCoord(c - chunk.column0);
  out.v = ChunkTexCoord(r - chunk.row0);
  return out;
}


// Rebuilt only when stale for this detail setting or these slot scales. Liquid corners are then
// rewritten from their rest positions on every frame while animating, and once more after
// animation stops so they settle back at rest.
MeshChunkBatches& MeshEdit::chunkBatches(const MeshChunk& chunk, int x1, int y1, bool detail) {
  MeshChunkBatches& batches = chunkDrawings_[static_cast<size_t>(chunk.index)]->batches;
  SlotScale scales[kMeshEditSlots];
  for (int k = 0; k < kMeshEditSlots; ++k) scales[k] = SlotScale{slots_[k].uScale, slots_[k].vScale};
  if (!batches.current(chunk, detail, scales)) batches.build(chunk, *model_.mesh(), x1, y1, detail, scales);
  if (view_.animateMedia || batches.wavesApplied) {
    for (const LiquidCorner& corner : batches.liquid) {
      float position[3] = {corner.rest[0], corner.rest[1], corner.rest[2]};
      waveVertex(corner.column, corner.row, position);
      float* target = corner.batch < 0 ? batches.grid[corner.vertex].position
                                       : batches.layers[static_cast<size_t>(corner.batch)].vertices[corner.vertex].position;
      std::copy(position, position + 3, target);
    }
    // Records whether the arrays now hold waved positions, which is what triggers that last
    // rewrite.
    batches.wavesApplied = view_.animateMedia != 0;
  }
  return batches;
}

// Visible cells are counted before any reason to skip the chunk, so the info text's count includes
// chunks left out for memory.
void MeshEdit::drawTerrainCells(const MeshChunk& chunk, int x0, int y0, int x1, int y1) {
  for (int r = y0; r < y1; ++r)
    for (int c = x0; c < x1; ++c)
      if (IsCellVisible(chunk, c, r)) ++cellsRendered_;
  if (static_cast<size_t>(chunk.index) >= chunkDrawings_.size()) return;
  // While memory is short, a chunk whose texture (and colour-map bitmaps) or
  // arrays were never made is left out rather than made.
  const ChunkDrawing& drawing = *chunkDrawings_[static_cast<size_t>(chunk.index)];
  // A chunk is skipped only when something would have to be made. Otherwise headroom is requested
  // before making it.
  if ((!drawing.textureMade && colorMap_) || !drawing.batches.built()) {
    if (IsMemoryShort()) return;
    NeedMemoryHeadroom();
  }
  // Detail drawing needs all three multitexture entry points, so a driver missing any of them gets
  // the colour map alone.
  const bool multitexture = VarnGL_ActiveTexture && VarnGL_MultiTexCoord2f && VarnGL_ClientActiveTexture;
  const bool detail = view_.detailTextures && model_.hasDetailMap() && multitexture;
  const MeshChunkBatches& batches = chunkBatches(chunk, x1, y1, detail);
  // A fully visible chunk draws its whole arrays. Otherwise visibleIndices fills the shared
  // visible_ buffer with just the visible triangles, once for the bases and again for each layer
  // batch.
  const bool whole = chunk.visibility == ChunkVisibility::Fully;
  // Opaque draws (alpha 1 at every corner) leave the same pixels with or
  // without the pass's blending, and are cheaper for the rasteriser without.
  const bool blending = glIsEnabled(GL_BLEND) == GL_TRUE;
  auto blend = [&](bool on) {
    if (on) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
  };
  blend(false);  // the colour map's draw and the bases are opaque
  if (multitexture) ActiveTexture(GL_TEXTURE0);
  chunkTexture(static_cast<size_t>(chunk.index))->bind();
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  if (multitexture) VarnGL_ClientActiveTexture(GL_TEXTURE0);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);

  // The colour map alone: every triangle, or with detail the bases.
  if (!batches.triangles.empty()) {
    glVertexPointer(3, GL_FLOAT, sizeof(GridVertex), batches.grid[0].position);
    glTexCoordPointer(2, GL_FLOAT, sizeof(GridVertex), &batches.grid[0].u);
    const std::vector<uint16_t>* indices = &batches.triangles;
    if (!whole) {
      batches.visibleIndices(chunk, -1, &visible_);
      indices = &visible_;
    }
    glColor4ub(255, 255, 255, 255);  // as the pass set it, whatever the layers' colour arrays left
    if (!indices->empty())
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices->size()), GL_UNSIGNED_SHORT, indices->data());
  }
  // Without detail, only the client arrays and the pass's blend state need restoring.
  if (!detail) {
    glPopClientAttrib();
    blend(blending);
    return;
  }

  MeshSetUpDetailCombine();
  glEnableClientState(GL_COLOR_ARRAY);
  VarnGL_ClientActiveTexture(GL_TEXTURE1);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  int bound = 0;  // slot whose texture unit 1 shows; 0 = none
  bool blended = false;  // blending is off since the bases
  for (size_t b = 0; b < batches.layers.size(); ++b) {
    const LayerBatch& batch = batches.layers[b];
    const GLsizei count = static_cast<GLsizei>(batch.vertices.size());
    if (!whole) {
      batches.visibleIndices(chunk, static_cast<int>(b), &visible_);
      if (visible_.empty()) continue;
    }
    GLTexture* texture = slotTexture(batch.slot);
    const int slotIndex = texture ? batch.slot : 0;
    // The texture state on unit 1 changes only when the slot differs from the last batch's, so
    // consecutive batches of one slot share a single bind.
    if (slotIndex != bound) {
      if (texture) {
        glEnable(GL_TEXTURE_2D);
        texture->bind();
      } else {
        glDisable(GL_TEXTURE_2D);
      }
      bound = slotIndex;
    }
    // Blending goes on only for batches that are not opaque, and then only if the pass had it on.
    if (blended != !batch.opaque) {
      blended = !batch.opaque;
      blend(blended && blending);
    }
    const LayerVertex* v = batch.vertices.data();
    glVertexPointer(3, GL_FLOAT, sizeof(LayerVertex), v->position);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(LayerVertex), v->rgba);
    // Each texture unit has its own coordinate array. Unit 0 reads the colour map's u0 and v0,
    // unit 1 reads the detail texture's u1 and v1, and the client unit is switched to set each
    // pointer.
    VarnGL_ClientActiveTexture(GL_TEXTURE0);
    glTexCoordPointer(2, GL_FLOAT, sizeof(LayerVertex), &v->u0);
    VarnGL_ClientActiveTexture(GL_TEXTURE1);
    glTexCoordPointer(2, GL_FLOAT, sizeof(LayerVertex), &v->u1);
    // Layer vertices are laid out as a plain triangle list, so the whole batch draws without
    // indices. A partial chunk draws only the visible_ indices into it.
    if (whole)
      glDrawArrays(GL_TRIANGLES, 0, count);
    else
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(visible_.size()), GL_UNSIGNED_SHORT, visible_.data());
  }
  VarnGL_ClientActiveTexture(GL_TEXTURE0);
  glPopClientAttrib();
  blend(blending);
  // Unit 1 is still active here. Turning off its texturing and resetting its mode before selecting
  // unit 0 leaves single-texture state for the passes that follow.
  glDisable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  ActiveTexture(GL_TEXTURE0);
}

void MeshEdit::drawHighlightCells(const MeshChunk& chunk, int x0, int y0, int x1, int y1) {
  const TerrainMesh* mesh = model_.mesh();
  // Texture-index mode draws nothing when no slot is highlighted. Reflectivity tints with palette
  // entry 0, and terrain-type mode uses the fixed type colours.
  if (highlightMode_ == kHighlightTextureIndex) {
    highlightColors_ = model_.highlightPalette();
    bool any = false;
    for (int k = 0; k < kMeshEditSlots; ++k) any = any || model_.slot(k).highlighted;
    if (!any) return;
  } else {
    highlightColors_ = highlightMode_ == kHighlightReflectivity ? model_.highlightPalette() : kTerrainTypeColors;
  }
  // Alpha is 127 at each corner whose bit is set in mask and 0 at the others, so a layer covering
  // only some corners fades across the triangle. A mask of 7 tints all three corners.
  auto tint = [&](int c, int r, int t, const uint8_t* rgb, uint32_t mask) {
    // The parity (c ^ r) & 1 picks which diagonal splits the cell, so the tint matches the
    // triangles the terrain pass drew.
    const CornerOffsets k = TriangleCorners(t, (c ^ r) & 1);
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < 3; ++i) {
      const CornerVertex v = CornerOf(*this, chunk, c + k.dx[i], r + k.dy[i]);
      glColor4ub(rgb[0], rgb[1], rgb[2], (mask >> i) & 1 ? 127 : 0);
      glVertex3fv(v.position);
    }
    glEnd();
  };
  for (int r = y0; r < y1; ++r) {
    for (int c = x0; c < x1; ++c) {
      const uint16_t flags = mesh->vertex(c, r).flags;
      for (int t = 0; t < 2; ++t) {
        if (highlightMode_ == kHighlightTextureIndex) {
          const uint32_t code = static_cast<uint32_t>(chunk.cellCodes[r - chunk.row0][c - chunk.column0][t]);
          // A base-only triangle is tinted whole, and only if slot 0 is highlighted.
          if (code == CellCode::kBase) {
            if (model_.slot(0).highlighted) tint(c, r, t, highlightColors_[0], 7);
            continue;
          }
          for (int layer = 0; layer < CellCode::kLayers; ++layer) {
            const uint32_t mask = CellCode::mask(code, layer);
            // Layers are packed in order, so the first empty mask ends the list.
            if (!mask) break;
            const uint32_t slot = CellCode::slot(code, layer);
            if (model_.slot(static_cast<int>(slot)).highlighted) tint(c, r, t, highlightColors_[slot], mask);
          }
        } else if (highlightMode_ == kHighlightReflectivity) {
          if (flags & (t == 0 ? TerrainFlags::kFirstLiquid : TerrainFlags::kSecondLiquid))
            tint(c, r, t, highlightColors_[0], 7);
        } else {
          // The first triangle's type is bits 4–7 and the second's bits 0–3. Flags 0x0052 give
          // types 5 and 2.
          tint(c, r, t, highlightColors_[t == 0 ? (flags >> 4) & 15 : flags & 15], 7);
        }
      }
    }
  }
}

void MeshEdit::drawWireframeCells(const MeshChunk& chunk, int x0, int y0, int x1, int y1) {
  // Every triangle is outlined in red. Triangles with a non-zero cell in the triangle layer are
  // then outlined again in yellow on top.
  auto triangle = [&](int c, int r, int t) {
    const CornerOffsets k = TriangleCorners(t, (c ^ r) & 1);
    for (int i = 0; i < 3; ++i) {
      const CornerVertex v = CornerOf(*this, chunk, c + k.dx[i], r + k.dy[i]);
      glVertex3fv(v.position);
    }
  };
  glColor4ub(255, 0, 0, 255);
  for (int r = y0; r < y1; ++r)
    for (int c = x0; c < x1; ++c) triangle(c, r, 0), triangle(c, r, 1);
  const DetailPatch* triangleLayer = model_.triangleLayer();
  if (!model_.hasDetailMap() || !triangleLayer) return;
  glColor4ub(255, 255, 0, 255);
  for (int r = y0; r < y1; ++r)
    for (int c = x0; c < x1; ++c)
      for (int t = 0; t < 2; ++t)
        if (triangleLayer->at(c, r, t) != 0) triangle(c, r, t);
}

// The height comes from heightAt without the wave offset, and the chunk itself is not used.
void MeshEdit::drawTriangleCentres(const MeshChunk&, int x0, int y0, int x1, int y1) {
  for (int r = y0; r < y1; ++r)
    for (int c = x0; c < x1; ++c)
      for (int t = 0; t < 2; ++t) {
        float x, z;
        TriangleCentre(c, r, t, &x, &z);
        glVertex3f(x, model_.mesh()->heightAt(x, z), z);
      }
}

// ---- the frame ----------------------------------------------------------------------------------

void MeshEdit::draw() {
  const TerrainMesh* mesh = model_.mesh();
  if (!mesh) return;
  const bool gl = !IsHeadlessRendering();
  const int cw = clientWidth(), ch = clientHeight();
  // Everything this frame changes is pushed here and popped at the end.
  if (gl) glPushAttrib(GL_ALL_ATTRIB_BITS);
  beginDraw(1, true);
  frustum_.set(cw, ch, MeshFieldOfView(cw, ch), 1, 10000);
  float rot[16];
  camera_.rotation(rot);
  if (gl) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(frustum_.left, frustum_.right, frustum_.bottom, frustum_.top, frustum_.nearPlane, frustum_.farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMultMatrixf(rot);
  }
  // Culling uses the rotation only, before the camera translation is applied to the matrix.
  cullChunks(rot);
  cellsRendered_ = 0;
  const int lastColumn = mesh->vertexColumns - 1, lastRow = mesh->vertexRows - 1;
  if (gl) {
    glTranslatef(-camera_.x, -camera_.y, -camera_.z);
    // x is mirrored and heights are scaled to 1/512. chunkReachesPass multiplies its box heights
    // by 512 to stay in the same units.
    glScalef(-1, 1.0f / 512, 1);
    glEnable(GL_CULL_FACE);
  }
  // A pass over the whole view redraws every outline pixel there was.
  const bool wholeView = geom::Inside(clientRect(), TheWindowSystem().passRect);
  // A pass over part of the view draws only the chunks whose picture can
  // reach it: the rasteriser would otherwise transform and set up every
  // triangle in view only for the scissor to drop their pixels.
  float passModel[16] = {}, passProjection[16] = {};
  // The matrices are read only for a partial pass, the one case that tests chunks against it.
  if (gl && !wholeView) {
    glGetFloatv(GL_MODELVIEW_MATRIX, passModel);
    glGetFloatv(GL_PROJECTION_MATRIX, passProjection);
  }
  // Tells whether an enabled pass draws terrain. Only then do skipped chunks count their visible
  // cells the way drawTerrainCells would.
  const bool terrainPass = std::any_of(std::begin(renderPasses_), std::end(renderPasses_), [](const RenderPass& pass) {
    return pass.enabled && pass.drawCells == &MeshEdit::drawTerrainCells;
  });
  for (auto& owned : model_.chunks()) {
    const MeshChunk& chunk = *owned;
    if (chunk.visibility == ChunkVisibility::Invisible) continue;
    // A cell needs the vertex after it, so the last column and row of vertices start no cell.
    const int x1 = std::min(chunk.column0 + kChunkCells, lastColumn);
    const int y1 = std::min(chunk.row0 + kChunkCells, lastRow);
    // Without GL, or left out of this pass, the terrain pass still counts
    // the cells it would draw.
    if (!gl || (!wholeView && !chunkReachesPass(chunk, passModel, passProjection))) {
      if (!gl || terrainPass) {
        for (int r = chunk.row0; r < y1; ++r)
          for (int c = chunk.column0; c < x1; ++c)
            if (IsCellVisible(chunk, c, r)) ++cellsRendered_;
      }
      continue;
    }
    // Every enabled pass runs on each chunk in turn, in array order, bracketed by its setup(1) and
    // setup(0).
    for (RenderPass& pass : renderPasses_) {
      if (!pass.enabled) continue;
      pass.setup(1);
      (this->*pass.drawCells)(chunk, chunk.column0, chunk.row0, x1, y1);
      pass.setup(0);
    }
  }
  if (gl) {
    glDisable(GL_CULL_FACE);
    // Kept for invalidateBrush and outlineBounds, which work between frames from what was last
    // drawn.
    glGetFloatv(GL_MODELVIEW_MATRIX, drawnModel_);
    glGetFloatv(GL_PROJECTION_MATRIX, drawnProjection_);
    drawnValid_ = true;
    // A whole-view pass redraws the old outline, so the record starts over. A partial pass adds to
    // it.
    if (wholeView) outlineArea_ = Rect{};
    if (mouse_.inside) {
      pickBrush(drawnModel_, drawnProjection_);
      const TerrainBrush& brush = model_.brush();
      // A pass over part of the view expects the brush where the last
      // invalidation put it; found elsewhere (the depth under the mouse had
      // changed), the next frame draws the whole view again.
      if (!wholeView && (brush.x != shownBrushX_ || brush.z != shownBrushZ_)) invalidate(false);
      shownBrushX_ = brush.x;
      shownBrushZ_ = brush.z;
      // The outline is recorded clipped to the visible rectangle and joined with what is already
      // recorded.
      if (outlineShownAt(brush.x, brush.z)) {
        Rect bounds = clientRect();
        outlineBounds(brush.x, brush.z, &bounds);
        const Rect drawn = geom::Intersect(bounds, visibleRect());
        if (!geom::IsEmpty(drawn)) outlineArea_ = geom::IsEmpty(outlineArea_) ? drawn : geom::Union(outlineArea_, drawn);
      }
      drawBrushOutline();
    }
  }
  EndDraw();
  if (view_.info) drawInfo();
  if (gl) glPopAttrib();
}

bool MeshEdit::chunkReachesPass(const MeshChunk& chunk, const float model[16], const float projection[16]) const {
  // The chunk's box, grown by the waves' reach, in the drawing's units
  // (heights in 1/512).
  const float m = view_.animateMedia ? waves_.maxAmplitude : 0.0f;
  const float* b = chunk.box;
  // Bits 0, 1 and 2 of i pick the x, y and z end, so i = 5 takes xs[1], ys[0] and zs[1].
  const float xs[2] = {b[0] - m, b[3] + m}, ys[2] = {(b[1] - m) * 512, (b[4] + m) * 512}, zs[2] = {b[2] - m, b[5] + m};
  float corners[24];
  for (int i = 0; i < 8; ++i)
    corners[3 * i] = xs[i & 1], corners[3 * i + 1] = ys[(i >> 1) & 1], corners[3 * i + 2] = zs[(i >> 2) & 1];
  const int ch = clientHeight();
  double x0, y0, x1, y1;
  // A corner nearer than the near plane: the chunk is drawn.
  if (!WindowBox(corners, 24, model, projection, clientWidth(), ch, &x0, &y0, &x1, &y1)) return true;
  // The picture of the box holds every triangle's; lines and the 2-pixel
  // points of the passes reach a pixel or two further.
  const double margin = 4;
  const Rect client = clientRect();
  // Spans this large come from points just past the near plane. They count as reaching the pass
  // and never reach the int conversions.
  if (x1 - x0 > 1e6 || y1 - y0 > 1e6) return true;
  // WindowBox's y grows upwards and the client's downwards. The top edge therefore comes from y1,
  // and each edge is widened by the margin.
  const Rect picture = {client.left + static_cast<int>(std::floor(x0 - margin)),
                        client.top + ch - static_cast<int>(std::ceil(y1 + margin)),
                        client.left + static_cast<int>(std::ceil(x1 + margin)),
                        client.top + ch - static_cast<int>(std::floor(y0 - margin))};
  return geom::Overlaps(picture, geom::Intersect(visibleRect(), client));
}

float MeshEdit::depthUnderMouse() const {
  const Point screen = GetScreenSize();
  float depth = 1;
  // GL's window origin is the screen's bottom-left, hence the flip by the screen height. depth
  // starts at 1, the far plane.
  glReadPixels(clientRect().left + mouse_.x, screen.y - 1 - (clientRect().top + mouse_.y), 1, 1, GL_DEPTH_COMPONENT,
               GL_FLOAT, &depth);
  return depth;
}

void MeshEdit::gridUnderMouse(float depth, const float model[16], const float projection[16], float* gridX,
                              float* gridZ) const {
  const int cw = clientWidth(), ch = clientHeight();
  double m[16], p[16];
  for (int i = 0; i < 16; ++i) m[i] = model[i], p[i] = projection[i];
  // The mouse position is relative to the client area, so the viewport is placed at the origin.
  const GLint viewport[4] = {0, 0, cw, ch};
  double x = -1, y = 0, z = -1;
  if (gluUnProject(mouse_.x, ch - mouse_.y, depth, m, p, viewport, &x, &y, &z) != GL_TRUE) x = z = -1;
  const TerrainMesh* mesh = model_.mesh();
  *gridX = x > 0 && x <= mesh->vertexColumns ? static_cast<float>(x) : -1.0f;
  *gridZ = z > 0 && z <= mesh->vertexRows ? static_cast<float>(z) : -1.0f;
}

void MeshEdit::pickBrush(const float model[16], const float projection[16]) {
  TerrainBrush& brush = model_.brush();
  gridUnderMouse(depthUnderMouse(), model, projection, &brush.x, &brush.z);
  // Counts as moved when either coordinate changed since the last time it did.
  mouse_.brushMoved = brush.x != mouse_.lastBrushX || brush.z != mouse_.lastBrushZ ? 1 : 0;
  if (mouse_.brushMoved) {
    mouse_.lastBrushX = brush.x;
    mouse_.lastBrushZ = brush.z;
  }
}

bool MeshEdit::outlineShownAt(float x, float z) const {
  const TerrainMesh* mesh = model_.mesh();
  // The outline is shown only under the detail-map tool, with focus, and with the brush inside the
  // mesh.
  return tool_ == MeshTool::DetailMap && hasFocus() && x >= 0 && z >= 0 && x < mesh->vertexColumns &&
         z < mesh->vertexRows;
}

void MeshEdit::outlinePoints(float brushX, float brushZ, std::vector<float>* xyz) const {
  const TerrainMesh* mesh = model_.mesh();
  const TerrainBrush& brush = model_.brush();
  xyz->clear();
  auto point = [&](float x, float z) { xyz->insert(xyz->end(), {x, mesh->heightAt(x, z), z}); };
  const float r = brush.radius;
  switch (brush.shape) {
    case BrushShape::Round:
      // 257 points, n from 256 down to 0, each raised to the terrain height so the outline follows
      // the ground.
      for (int n = 256; n >= 0; --n) {
        const float angle = (static_cast<float>(n) + 0.5f) * 0.024543693f - 1.5707964f;
        point(brushX + std::cos(angle) * r, brushZ + std::sin(angle) * r);
      }
      break;
    case BrushShape::Square: {
      // Four sides of 64 points each, every side starting at a corner and stopping one step short
      // of the next. With r = 8 the step is 0.25.
      const float step = 2 * r / 64;
      for (int i = 0; i < 64; ++i) point(brushX - r + i * step, brushZ - r);
      for (int i = 0; i < 64; ++i) point(brushX + r, brushZ - r + i * step);
      for (int i = 0; i < 64; ++i) point(brushX + r - i * step, brushZ + r);
      for (int i = 0; i < 64; ++i) point(brushX - r, brushZ + r - i * step);
      break;
    }
  }
}

bool MeshEdit::outlineBounds(float x, float z, Rect* out) const {
  std::vector<float> xyz;
  outlinePoints(x, z, &xyz);
  const Rect client = clientRect();
  const int ch = clientHeight();
  double x0, y0, x1, y1;
  // Returns false when a point lies nearer than the near plane, which callers treat as needing a
  // full redraw.
  if (!WindowBox(xyz.data(), xyz.size(), drawnModel_, drawnProjection_, clientWidth(), ch, &x0, &y0, &x1, &y1))
    return false;
  // Lines light the pixels next to their points; 3 pixels round them hold
  // that and any rounding of the driver's transform.
  const double margin = 3;
  auto clamp = [](double v, int lo, int hi) { return static_cast<int>(std::clamp(v, double(lo), double(hi))); };
  // With client.left = 10 and x0 = 100.4, the left edge is 10 + 100 - 3 = 107. Each edge is then
  // clamped to the client rectangle.
  const Rect bounds = {clamp(client.left + std::floor(x0) - margin, client.left, client.right),
                       clamp(client.top + ch - std::ceil(y1) - margin, client.top, client.bottom),
                       clamp(client.left + std::ceil(x1) + margin, client.left, client.right),
                       clamp(client.top + ch - std::floor(y0) + margin, client.top, client.bottom)};
  *out = bounds;
  return true;
}

Rect MeshEdit::infoChange(const std::string& shown, const std::string& next) const {
  Rect changed = {};
  const BitmapFont* f = font();
  const Rect area = localClientRect();
  const int lineHeight = BitmapFont::lineHeight(f);
  size_t a = 0, b = 0;
  // Compares line by line until both texts run out. A text that ends first compares as empty
  // lines, so lines added or removed count as changed.
  for (int line = 0; a < shown.size() || b < next.size(); ++line) {
    const size_t aEnd = std::min(shown.find('\n', a), shown.size()), bEnd = std::min(next.find('\n', b), next.size());
    const std::string was = shown.substr(std::min(a, shown.size()), aEnd - std::min(a, shown.size()));
    const std::string now = next.substr(std::min(b, next.size()), bEnd - std::min(b, next.size()));
    if (was != now) {
      // The line laid out alone where the whole text puts it.
      const Rect lineArea = {area.left, area.top + line * lineHeight, area.right, area.bottom};
      std::vector<GlyphQuad> quads;
      // The old and new text are both laid out, so the rectangle covers glyphs being erased and
      // glyphs being drawn. Each glyph grows by one pixel.
      for (const std::string* text : {&was, &now}) BitmapFont::layoutText(f, text->c_str(), 0, 0x106, &lineArea, &quads);
      for (const GlyphQuad& q : quads) {
        const Rect glyph = {static_cast<int>(std::floor(std::min({q.x[0], q.x[1], q.x[2], q.x[3]}))) - 1,
                            static_cast<int>(std::floor(std::min({q.y[0], q.y[1], q.y[2], q.y[3]}))) - 1,
                            static_cast<int>(std::ceil(std::max({q.x[0], q.x[1], q.x[2], q.x[3]}))) + 1,
                            static_cast<int>(std::ceil(std::max({q.y[0], q.y[1], q.y[2], q.y[3]}))) + 1};
        changed = geom::IsEmpty(changed) ? glyph : geom::Union(changed, glyph);
      }
    }
    // Skips past the newline. With none left, the index passes the end and that text is finished.
    a = aEnd + 1;
    b = bEnd + 1;
  }
  if (geom::IsEmpty(changed)) return changed;
  const Rect client = clientRect();
  // The layout is local to the client area, so it is shifted into client coordinates and clipped
  // there.
  return geom::Intersect(geom::Offset(changed, client.left, client.top), client);
}

// Without matrices from a drawn frame, headless, or without a mesh, the whole view is invalidated.
// Otherwise only the old and new outline areas and any changed info lines are.
void MeshEdit::invalidateBrush() {
  mouse_.brushRedraw = 0;
  if (!drawnValid_ || IsHeadlessRendering() || !model_.mesh()) {
    invalidate(false);
    return;
  }
  float x = shownBrushX_, z = shownBrushZ_;
  Rect next = {};
  if (mouse_.inside) {
    // The next frame's pick reads the depth the last frame left under the
    // mouse: the terrain has not changed since.
    TerrainBrush& brush = model_.brush();
    gridUnderMouse(depthUnderMouse(), drawnModel_, drawnProjection_, &x, &z);
    brush.x = x;
    brush.z = z;
    // A new outline with a point nearer than the near plane has no bounds, so the whole view is
    // redrawn.
    if (outlineShownAt(x, z) && !outlineBounds(x, z, &next)) {
      invalidate(false);
      return;
    }
  }
  const Rect info = view_.info ? infoChange(infoTextAt(shownBrushX_, shownBrushZ_), infoTextAt(x, z)) : Rect{};
  shownBrushX_ = x;
  shownBrushZ_ = z;
  const Rect old = outlineArea_;
  outlineArea_ = Rect{};
  auto area = [](const Rect& r) { return geom::IsEmpty(r) ? 0LL : 1LL * geom::Width(r) * geom::Height(r); };
  // Overlapping or near, one rectangle; far apart, each its own.
  if (area(old) && area(next) && area(geom::Union(old, next)) <= area(old) + area(next)) {
    const Rect both = geom::Union(old, next);
    invalidateRect(&both, false);
  } else {
    for (const Rect* r : {&old, static_cast<const Rect*>(&next)})
      if (area(*r)) invalidateRect(r, false);
  }
  if (area(info)) invalidateRect(&info, false);
}

void MeshEdit::drawBrushOutline() {
  const TerrainBrush& brush = model_.brush();
  if (!outlineShownAt(brush.x, brush.z)) return;
  std::vector<float> xyz;
  outlinePoints(brush.x, brush.z, &xyz);
  // Depth testing is off so the outline shows even where the terrain hides it, then comes back on
  // for later drawing.
  glDisable(GL_DEPTH_TEST);
  glBegin(GL_LINE_LOOP);
  for (size_t i = 0; i + 2 < xyz.size(); i += 3) glVertex3f(xyz[i], xyz[i + 1], xyz[i + 2]);
  glEnd();
  glEnable(GL_DEPTH_TEST);
}

std::string MeshEdit::infoText() const { return infoTextAt(model_.brush().x, model_.brush().z); }

std::string MeshEdit::infoTextAt(float brushX, float brushZ) const {
  int counts[3] = {0, 0, 0};
  // Counted by the visibility's value, in the order the text prints them: invisible, partial,
  // full.
  for (const auto& chunk : model_.chunks()) counts[static_cast<int>(chunk->visibility)]++;
  const int cc = chunkColumns(), cr = chunkRows();
  // With 2 x 2 chunks this is 63 × 63 = 3969 cells. An empty mesh gives 0% rather than a division
  // by zero.
  const double cells = (32.0 * cc - 1) * (32.0 * cr - 1);
  const double percent = cells > 0 ? cellsRendered_ * 100.0 / cells : 0.0;
  char text[2048];
  int n = std::snprintf(text, sizeof text,
                        "Mesh Dimensions: %d x %d\nMesh Chunks: %d invisible, %d partial, %d full\nMesh Cells: %d "
                        "rendered (%.1f%%)\nWireframe: %s\nMedia Animation: %s\n",
                        cc, cr, counts[0], counts[1], counts[2], cellsRendered_, percent, OnOff(view_.wireframe),
                        OnOff(view_.animateMedia));
  // The tool lines are appended only when the first part fit in the buffer.
  if (tool_ == MeshTool::DetailMap && n > 0 && n < static_cast<int>(sizeof text)) {
    const TerrainBrush& brush = model_.brush();
    // An out-of-range brush slot reads slot 0's scale. A scale of 16 prints as "2.0:1".
    const int scale = model_.slot(brush.slot >= 0 && brush.slot < kMeshEditSlots ? brush.slot : 0).brushScale;
    std::snprintf(text + n, sizeof text - n,
                  "Detail Textures: %s\nHighlighting: %s\nHighlight Mode: %s\nBrush Shape: %s\nBrush Mode: "
                  "%s\nBrush Radius: %.1f\nBrush Material: %s\nBrush Scale: %d px/cell (%.1f:1)\nBrush Position: "
                  "{%.2f, %.2f}\n",
                  OnOff(view_.detailTextures && model_.hasDetailMap()), OnOff(view_.highlights),
                  kHighlightModeNames[highlightMode_ >= 0 && highlightMode_ < 3 ? highlightMode_ : 0],
                  BrushShapeName(brush.shape),
                  brush.mode == BrushMode::Triangles ? "Triangle" : "Vertex", brush.radius,
                  materialName_ ? materialName_ : "<none>", scale, scale * 0.125, brushX, brushZ);
  }
  return text;
}

void MeshEdit::drawInfo() {
  beginDraw(1, false);
  if (!IsHeadlessRendering()) glColor4ub(255, 224, 0, 255);
  const Rect r = localClientRect();
  // Laid out with the same flags infoChange uses, so the rectangles it computes match what is
  // drawn here.
  drawText(&r, 0, infoText().c_str(), 0x106);
  EndDraw();
}
