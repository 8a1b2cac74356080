// flush_before_gl.h -- keeps the sprite batch in order: every OpenGL call the
// game makes that draws, reads, or changes state a queued sprite depends on
// first sends the queued sprites, and the colour calls record the colour that
// later sprites are queued with. Any file that calls OpenGL includes this.
#pragma once

// The OpenGL headers come first: the wrappers below must not reach their
// declarations.
#include <allegro.h>
#include <alleggl.h>

// Sprites queued and not yet sent (0 when nothing waits).
extern int common_sprites_queued;
// Sends the queued sprites (see the sprite batch in common/gfx.h).
void COMMON_flush_sprites();
// Records the colour later sprites are queued with (the glColor wrappers call it).
void COMMON_track_colour(float r, float g, float b, float a);

// So the order of drawing on screen stays the order of the calls. The colour
// calls only record the colour, which queued sprites keep per vertex. (A
// function-like macro does not expand inside itself, so each name still
// reaches the real OpenGL function.)
#define COMMON_SPRITE_BARRIER() (common_sprites_queued ? COMMON_flush_sprites() : (void)0)
#define COMMON_BEFORE_GL(call) (COMMON_SPRITE_BARRIER(), call)
#define glAlphaFunc(...) COMMON_BEFORE_GL(glAlphaFunc(__VA_ARGS__))
#define glBegin(...) COMMON_BEFORE_GL(glBegin(__VA_ARGS__))
#define glBindTexture(...) COMMON_BEFORE_GL(glBindTexture(__VA_ARGS__))
#define glBlendFunc(...) COMMON_BEFORE_GL(glBlendFunc(__VA_ARGS__))
#define glClear(...) COMMON_BEFORE_GL(glClear(__VA_ARGS__))
#define glClearColor(...) COMMON_BEFORE_GL(glClearColor(__VA_ARGS__))
#define glColorPointer(...) COMMON_BEFORE_GL(glColorPointer(__VA_ARGS__))
#define glCopyTexSubImage2D(...) COMMON_BEFORE_GL(glCopyTexSubImage2D(__VA_ARGS__))
#define glDeleteTextures(...) COMMON_BEFORE_GL(glDeleteTextures(__VA_ARGS__))
#define glDisable(...) COMMON_BEFORE_GL(glDisable(__VA_ARGS__))
#define glDisableClientState(...) COMMON_BEFORE_GL(glDisableClientState(__VA_ARGS__))
#define glDrawArrays(...) COMMON_BEFORE_GL(glDrawArrays(__VA_ARGS__))
#define glEnable(...) COMMON_BEFORE_GL(glEnable(__VA_ARGS__))
#define glEnableClientState(...) COMMON_BEFORE_GL(glEnableClientState(__VA_ARGS__))
#define glFinish(...) COMMON_BEFORE_GL(glFinish(__VA_ARGS__))
#define glFlush(...) COMMON_BEFORE_GL(glFlush(__VA_ARGS__))
#define glFogf(...) COMMON_BEFORE_GL(glFogf(__VA_ARGS__))
#define glFrustum(...) COMMON_BEFORE_GL(glFrustum(__VA_ARGS__))
#define glGetFloatv(...) COMMON_BEFORE_GL(glGetFloatv(__VA_ARGS__))
#define glGetIntegerv(...) COMMON_BEFORE_GL(glGetIntegerv(__VA_ARGS__))
#define glGetTexImage(...) COMMON_BEFORE_GL(glGetTexImage(__VA_ARGS__))
#define glGetTexLevelParameteriv(...) COMMON_BEFORE_GL(glGetTexLevelParameteriv(__VA_ARGS__))
#define glGetTexParameteriv(...) COMMON_BEFORE_GL(glGetTexParameteriv(__VA_ARGS__))
#define glLoadIdentity(...) COMMON_BEFORE_GL(glLoadIdentity(__VA_ARGS__))
#define glMatrixMode(...) COMMON_BEFORE_GL(glMatrixMode(__VA_ARGS__))
#define glOrtho(...) COMMON_BEFORE_GL(glOrtho(__VA_ARGS__))
#define glPopMatrix(...) COMMON_BEFORE_GL(glPopMatrix(__VA_ARGS__))
#define glPushMatrix(...) COMMON_BEFORE_GL(glPushMatrix(__VA_ARGS__))
#define glReadBuffer(...) COMMON_BEFORE_GL(glReadBuffer(__VA_ARGS__))
#define glReadPixels(...) COMMON_BEFORE_GL(glReadPixels(__VA_ARGS__))
#define glRectf(...) COMMON_BEFORE_GL(glRectf(__VA_ARGS__))
#define glRotated(...) COMMON_BEFORE_GL(glRotated(__VA_ARGS__))
#define glRotatef(...) COMMON_BEFORE_GL(glRotatef(__VA_ARGS__))
#define glScalef(...) COMMON_BEFORE_GL(glScalef(__VA_ARGS__))
#define glScissor(...) COMMON_BEFORE_GL(glScissor(__VA_ARGS__))
#define glTexCoordPointer(...) COMMON_BEFORE_GL(glTexCoordPointer(__VA_ARGS__))
#define glTexEnvi(...) COMMON_BEFORE_GL(glTexEnvi(__VA_ARGS__))
#define glTexImage2D(...) COMMON_BEFORE_GL(glTexImage2D(__VA_ARGS__))
#define glTexParameterf(...) COMMON_BEFORE_GL(glTexParameterf(__VA_ARGS__))
#define glTexParameteri(...) COMMON_BEFORE_GL(glTexParameteri(__VA_ARGS__))
#define glTranslated(...) COMMON_BEFORE_GL(glTranslated(__VA_ARGS__))
#define glTranslatef(...) COMMON_BEFORE_GL(glTranslatef(__VA_ARGS__))
#define glVertexPointer(...) COMMON_BEFORE_GL(glVertexPointer(__VA_ARGS__))
inline void common_gl_color(float r, float g, float b, float a) {
    COMMON_track_colour(r, g, b, a);
    (glColor4f)(r, g, b, a);
}
inline float common_unit(GLubyte level) { return float(level) / 255.0f; }
#define glColor3f(r, g, b) common_gl_color((r), (g), (b), 1.0f)
#define glColor4f(r, g, b, a) common_gl_color((r), (g), (b), (a))
#define glColor3ub(r, g, b) common_gl_color(common_unit(r), common_unit(g), common_unit(b), 1.0f)
#define glColor4ub(r, g, b, a) common_gl_color(common_unit(r), common_unit(g), common_unit(b), common_unit(a))
