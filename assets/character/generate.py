#!/usr/bin/python3
"""Draws ketta.png, the character illustration of the wide HUD layout.

Ketta is the monitor's operator: a young woman in a cropped tech jacket with a glowing headset,
standing in a relaxed pose and holding up a small holographic panel. The picture is drawn from
vector shapes at four times the final size and scaled down for smooth edges; the background is
transparent. Deterministic: the same script always writes the same pixels.

Usage: generate.py [output.png]   (default: ketta.png beside this script)
Needs python3-pil.
"""

import math
import os
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter

W, H = 683, 1024
SS = 4  # supersampling factor

# Palette
INK = (34, 26, 46, 255)
SKIN = (255, 229, 214, 255)
SKIN_SHADE = (240, 190, 178, 255)
SKIN_DEEP = (222, 160, 152, 255)
BLUSH = (255, 120, 140, 70)
HAIR = (44, 46, 92, 255)
HAIR_SHADE = (27, 27, 60, 255)
HAIR_LIGHT = (92, 112, 196, 255)
HAIR_RIM = (0, 214, 240, 255)
IRIS_DARK = (0, 92, 128, 255)
IRIS = (0, 178, 214, 255)
IRIS_LIGHT = (120, 250, 255, 255)
JACKET = (46, 54, 76, 255)
JACKET_SHADE = (30, 35, 52, 255)
JACKET_LIGHT = (74, 86, 116, 255)
CYAN = (0, 243, 255, 255)
ORANGE = (255, 170, 0, 255)
TOP = (236, 242, 250, 255)
TOP_SHADE = (190, 204, 224, 255)
SKIRT = (34, 36, 54, 255)
SKIRT_SHADE = (20, 21, 34, 255)
SKIRT_LIGHT = (62, 66, 94, 255)
STOCKING = (30, 30, 42, 255)
STOCKING_LIGHT = (66, 66, 92, 255)
SHOE = (240, 244, 250, 255)
SHOE_SHADE = (176, 188, 206, 255)
SHOE_DARK = (60, 66, 84, 255)
HEADSET = (38, 42, 58, 255)
HEADSET_LIGHT = (84, 94, 122, 255)
WHITE = (255, 255, 255, 255)


def sc(p):
    return (p[0] * SS, p[1] * SS)


def bezier(points, steps=28):
    """Points along a Bezier curve of any order (control points in picture units)."""
    out = []
    n = len(points) - 1
    for i in range(steps + 1):
        t = i / steps
        x = y = 0.0
        for k, (px, py) in enumerate(points):
            b = math.comb(n, k) * (t ** k) * ((1 - t) ** (n - k))
            x += b * px
            y += b * py
        out.append((x, y))
    return out


def path(*segments):
    """A closed outline from curve segments; each segment starts where the previous ended."""
    pts = []
    for seg in segments:
        curve = bezier(seg) if len(seg) > 2 else list(seg)
        if pts and curve and pts[-1] == curve[0]:
            curve = curve[1:]
        pts.extend(curve)
    return pts


def ellipse_pts(cx, cy, rx, ry, rot=0.0, steps=72):
    c, s = math.cos(rot), math.sin(rot)
    out = []
    for i in range(steps):
        a = 2 * math.pi * i / steps
        x, y = rx * math.cos(a), ry * math.sin(a)
        out.append((cx + x * c - y * s, cy + x * s + y * c))
    return out


def mirror(pts, axis=340.0):
    return [(2 * axis - x, y) for x, y in pts]


class Picture:
    """A supersampled RGBA canvas; every operation works on the bounding box it touches."""

    def __init__(self):
        self.size = (W * SS, H * SS)
        self.img = Image.new("RGBA", self.size, (0, 0, 0, 0))

    def _box(self, pts, pad):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        x0 = max(0, int((min(xs) - pad) * SS))
        y0 = max(0, int((min(ys) - pad) * SS))
        x1 = min(self.size[0], int((max(xs) + pad) * SS) + 2)
        y1 = min(self.size[1], int((max(ys) + pad) * SS) + 2)
        return (x0, y0, x1, y1) if x1 > x0 and y1 > y0 else None

    # masks -----------------------------------------------------------------------------
    def mask(self, pts):
        m = Image.new("L", self.size, 0)
        ImageDraw.Draw(m).polygon([sc(p) for p in pts], fill=255)
        return m

    # painting --------------------------------------------------------------------------
    def paint(self, colour, mask):
        box = mask.getbbox()
        if box is None:
            return
        alpha = mask.crop(box)
        if colour[3] != 255:
            alpha = alpha.point(lambda v: v * colour[3] // 255)
        layer = Image.new("RGBA", alpha.size, colour[:3] + (0,))
        layer.putalpha(alpha)
        self.img.alpha_composite(layer, dest=box[:2])

    def fill(self, pts, colour, clip=None):
        m = self.mask(pts)
        if clip is not None:
            m = ImageChops.multiply(m, clip)
        self.paint(colour, m)
        return m

    def soft(self, pts, colour, blur, clip=None):
        """A shape with blurred edges (shading, glow), optionally kept inside a mask."""
        box = self._box(pts, blur * 3)
        if box is None:
            return
        local = Image.new("L", (box[2] - box[0], box[3] - box[1]), 0)
        ImageDraw.Draw(local).polygon([(x * SS - box[0], y * SS - box[1]) for x, y in pts],
                                      fill=255)
        local = local.filter(ImageFilter.GaussianBlur(blur * SS))
        m = Image.new("L", self.size, 0)
        m.paste(local, box[:2])
        if clip is not None:
            m = ImageChops.multiply(m, clip)
        self.paint(colour, m)

    def gradient(self, pts, top, bottom, y0, y1, clip=None):
        """Vertical gradient from y0 to y1 inside a shape."""
        m = self.mask(pts)
        if clip is not None:
            m = ImageChops.multiply(m, clip)
        box = m.getbbox()
        if box is None:
            return
        bw, bh = box[2] - box[0], box[3] - box[1]
        ramp = Image.new("L", (1, bh), 0)
        for j in range(bh):
            y = (box[1] + j) / SS
            t = 0.0 if y <= y0 else 1.0 if y >= y1 else (y - y0) / (y1 - y0)
            ramp.putpixel((0, j), int(round(t * 255)))
        ramp = ramp.resize((bw, bh))
        a = Image.new("RGBA", (bw, bh), top)
        b = Image.new("RGBA", (bw, bh), bottom)
        mixed = Image.composite(b, a, ramp)
        mixed.putalpha(ImageChops.multiply(mixed.getchannel("A"), m.crop(box)))
        self.img.alpha_composite(mixed, dest=box[:2])

    def _stroke_layer(self, pts, colour, width, closed, pad):
        box = self._box(pts, width + pad)
        if box is None:
            return None, None
        layer = Image.new("RGBA", (box[2] - box[0], box[3] - box[1]), colour[:3] + (0,))
        d = ImageDraw.Draw(layer)
        seq = [(x * SS - box[0], y * SS - box[1]) for x, y in pts]
        if closed:
            seq.append(seq[0])
        d.line(seq, fill=colour, width=max(1, int(round(width * SS))), joint="curve")
        r = width * SS / 2
        if not closed:
            for x, y in (seq[0], seq[-1]):
                d.ellipse((x - r, y - r, x + r, y + r), fill=colour)
        return layer, box

    def line(self, pts, colour, width, closed=False):
        layer, box = self._stroke_layer(pts, colour, width, closed, 2)
        if layer is not None:
            self.img.alpha_composite(layer, dest=box[:2])

    def outline(self, pts, width=2.2, colour=INK):
        self.line(pts, colour, width, closed=True)

    def shape(self, pts, colour, width=2.2, clip=None):
        m = self.fill(pts, colour, clip)
        self.outline(pts, width)
        return m

    def glow(self, pts, colour, blur, closed=True, width=3.0):
        layer, box = self._stroke_layer(pts, colour, width, closed, blur * 3)
        if layer is not None:
            self.img.alpha_composite(layer.filter(ImageFilter.GaussianBlur(blur * SS)),
                                     dest=box[:2])

    def limb(self, pts, colour, width, edge=1.8):
        """A rounded stroke with an outline (fingers, straps)."""
        curve = bezier(pts) if len(pts) > 2 else pts
        self.line(curve, INK, width + 2 * edge)
        self.line(curve, colour, width)

    def hand(self, palm, edge, fingers, width=6.0):
        """Fingers back to front, then the palm over their bases; `edge` is the palm's
        visible outline (an open line)."""
        for f in fingers:
            self.limb(f, SKIN, width)
        m = self.fill(palm, SKIN)
        self.line(bezier(edge) if len(edge) > 2 else edge, INK, 1.8)
        return m

    def disc(self, cx, cy, r, colour):
        self.fill(ellipse_pts(cx, cy, r, r, steps=48), colour)

    def result(self):
        return self.img.resize((W, H), Image.LANCZOS)


# ---------------------------------------------------------------------------------------
# Body parts, back to front. Coordinates are in final pixels; the figure faces the viewer,
# its weight on the left leg (viewer's left), the right arm raised to the panel.

def back_hair(pic):
    # Long hair behind the shoulders.
    mass = path(
        [(262, 130), (236, 210), (236, 300), (248, 352)],
        [(248, 352), (268, 336), (282, 330)],
        [(282, 330), (300, 280), (380, 280), (398, 330)],
        [(398, 330), (414, 336), (432, 350)],
        [(432, 350), (446, 300), (446, 210), (418, 130)],
        [(418, 130), (380, 90), (300, 90), (262, 130)],
    )
    m = pic.shape(mass, HAIR)
    pic.soft(path([(250, 240), (300, 260), (380, 260), (432, 240)],
                  [(432, 240), (440, 360)], [(440, 360), (240, 360)]), HAIR_SHADE, 10, m)
    # Ponytail sweeping out to the right behind the body.
    tail = path(
        [(392, 104), (470, 96), (520, 170), (516, 262)],
        [(516, 262), (512, 360), (470, 430), (486, 540)],
        [(486, 540), (462, 500), (452, 470)],
        [(452, 470), (446, 520), (452, 560)],
        [(452, 560), (420, 500), (446, 420), (462, 360)],
        [(462, 360), (480, 290), (472, 200), (404, 150)],
    )
    m = pic.shape(tail, HAIR)
    pic.soft(path([(470, 300), (500, 330), (480, 460), (450, 470)],
                  [(450, 470), (452, 360)]), HAIR_SHADE, 9, m)
    for strand in ([(420, 130), (480, 160), (500, 250), (482, 340)],
                   [(440, 140), (494, 200), (496, 300), (470, 390), (470, 470)]):
        pic.line(bezier(strand), HAIR_LIGHT[:3] + (150,), 2.4)
    pic.line(bezier([(500, 170), (522, 240), (508, 330), (486, 400)]), HAIR_RIM[:3] + (170,), 2.0)
    # Tie of the ponytail.
    pic.shape(ellipse_pts(404, 118, 13, 9, -0.5), CYAN, 1.8)


def legs(pic):
    # Thighs (skin) then thigh-high stockings with a cyan band.
    left = path(
        [(290, 520), (284, 610), (286, 680), (290, 720)],
        [(290, 720), (288, 790), (296, 860), (300, 900)],
        [(300, 900), (318, 900)],
        [(318, 900), (320, 850), (322, 780), (324, 720)],
        [(324, 720), (334, 660), (342, 590), (340, 520)],
    )
    right = path(
        [(346, 520), (346, 600), (356, 670), (360, 720)],
        [(360, 720), (364, 790), (366, 850), (370, 900)],
        [(370, 900), (390, 900)],
        [(390, 900), (394, 850), (400, 790), (394, 720)],
        [(394, 720), (404, 650), (404, 590), (396, 520)],
    )
    for leg in (left, right):
        m = pic.shape(leg, SKIN)
        pic.soft([(300, 520), (400, 520), (400, 560), (300, 560)], SKIN_SHADE, 8, m)
        # The stocking: the leg below a slanted line at the top of the thighs.
        band = pic.mask([(250, 612), (440, 600), (440, 1000), (250, 1000)])
        sm = ImageChops.multiply(m, band)
        pic.paint(STOCKING, sm)
        # A soft sheen down the shin.
        mid = sum(p[0] for p in leg) / len(leg)
        pic.soft(ellipse_pts(mid + 4, 770, 5, 110), STOCKING_LIGHT, 5, sm)
        # Shadow of the skirt on the thigh, a soft highlight on the knee.
        pic.soft([(270, 540), (420, 540), (420, 574), (270, 574)], SKIN_DEEP[:3] + (200,), 6, m)
        pic.soft(ellipse_pts(mid + 2, 712, 7, 12), STOCKING_LIGHT[:3] + (200,), 4, sm)
        pic.outline(leg)
    # Stocking tops.
    pic.line(bezier([(286, 618), (310, 612), (340, 612)]), CYAN, 3.2)
    pic.line(bezier([(350, 606), (374, 604), (402, 600)]), CYAN, 3.2)
    pic.line(bezier([(286, 626), (310, 620), (338, 620)]), INK, 1.4)
    pic.line(bezier([(352, 614), (376, 612), (400, 608)]), INK, 1.4)
    # Knee creases.
    pic.line(bezier([(296, 718), (306, 724), (318, 720)]), STOCKING_LIGHT, 1.4)
    pic.line(bezier([(366, 716), (378, 722), (390, 716)]), STOCKING_LIGHT, 1.4)


def shoes(pic):
    def shoe(x0, flip):
        s = -1 if flip else 1
        base = x0

        def X(dx):
            return base + s * dx
        body = path(
            [(X(-4), 884), (X(-8), 920), (X(-22), 948), (X(-20), 968)],
            [(X(-20), 968), (X(10), 978), (X(48), 976), (X(52), 960)],
            [(X(52), 960), (X(50), 938), (X(36), 918), (X(26), 884)],
            [(X(26), 884), (X(12), 878), (X(-4), 884)],
        )
        m = pic.shape(body, SHOE)
        pic.soft([(X(-24), 940), (X(56), 940), (X(56), 980), (X(-24), 980)], SHOE_SHADE, 4, m)
        # Sole with its glowing strip.
        sole = path([(X(-22), 962), (X(10), 972), (X(52), 968)],
                    [(X(52), 968), (X(54), 982)],
                    [(X(54), 982), (X(10), 992), (X(-22), 982)])
        pic.shape(sole, SHOE_DARK, 1.8)
        pic.glow(bezier([(X(-18), 980), (X(12), 988), (X(50), 978)]), CYAN, 2.5, closed=False,
                 width=3)
        pic.line(bezier([(X(-18), 979), (X(12), 987), (X(50), 977)]), CYAN, 1.6)
        # Tongue, laces and a side stripe.
        pic.line(bezier([(X(0), 896), (X(10), 904), (X(22), 896)]), SHOE_DARK, 1.6)
        pic.line(bezier([(X(-4), 908), (X(10), 916), (X(26), 906)]), SHOE_DARK, 1.6)
        pic.line(bezier([(X(-8), 920), (X(10), 928), (X(32), 918)]), SHOE_DARK, 1.6)
        pic.line(bezier([(X(-16), 952), (X(16), 946), (X(44), 952)]), ORANGE, 2.4)
    shoe(306, flip=True)
    shoe(378, flip=False)


def ground_shadow(pic):
    pic.soft(ellipse_pts(344, 986, 110, 14), (20, 30, 50, 90), 8)


def skirt(pic):
    outline = path(
        [(304, 446), (290, 480), (272, 520), (262, 552)],
        [(262, 552), (300, 566), (380, 568), (422, 548)],
        [(422, 548), (408, 510), (392, 476), (380, 446)],
        [(380, 446), (342, 452), (304, 446)],
    )
    m = pic.shape(outline, SKIRT)
    pic.gradient(outline, SKIRT_LIGHT[:3] + (120,), SKIRT[:3] + (0,), 446, 520, m)
    # Pleats: dark folds with light edges.
    for top, bottom in ((312, 282), (326, 306), (342, 338), (358, 368), (372, 398)):
        pic.line(bezier([(top, 456), ((top + bottom) / 2, 510), (bottom, 562)]), SKIRT_SHADE, 2.2)
        pic.line(bezier([(top + 4, 458), ((top + bottom) / 2 + 5, 510), (bottom + 6, 562)]),
                 SKIRT_LIGHT, 1.0)
    # Cyan hem line.
    pic.line(bezier([(266, 548), (300, 560), (380, 562), (418, 544)]), CYAN[:3] + (200,), 1.6)
    pic.outline(outline)


def torso(pic):
    neck = path([(326, 236), (324, 270), (318, 290)], [(318, 290), (362, 290)],
                [(362, 290), (356, 270), (354, 236)])
    m = pic.shape(neck, SKIN)
    pic.soft([(316, 236), (366, 236), (364, 268), (340, 276), (316, 268)], SKIN_SHADE, 4, m)
    top = path(
        [(300, 292), (292, 350), (300, 400), (304, 448)],
        [(304, 448), (342, 454), (380, 448)],
        [(380, 448), (382, 400), (392, 350), (384, 292)],
        [(384, 292), (342, 280), (300, 292)],
    )
    m = pic.shape(top, TOP)
    pic.soft([(300, 360), (330, 380), (350, 380), (384, 360), (384, 450), (300, 450)],
             TOP_SHADE, 8, m)
    pic.line(bezier([(318, 350), (340, 362), (364, 350)]), TOP_SHADE, 1.6)
    # High collar with a cyan seam.
    collar = path([(318, 262), (316, 290)], [(316, 290), (342, 300), (366, 290)],
                  [(366, 290), (364, 262)], [(364, 262), (342, 270), (318, 262)])
    pic.shape(collar, TOP, 2.0)
    pic.line(bezier([(341, 270), (341, 300)]), CYAN, 1.6)
    # Belt.
    belt = path([(302, 436), (342, 444), (382, 436)], [(382, 436), (384, 454)],
                [(384, 454), (342, 462), (300, 454)])
    pic.shape(belt, SHOE_DARK, 1.8)
    pic.shape(path([(332, 440), (352, 440)], [(352, 440), (352, 458)], [(352, 458), (332, 458)]),
              CYAN, 1.4)
    pic.fill(path([(337, 445), (347, 445)], [(347, 445), (347, 453)], [(347, 453), (337, 453)]),
             SHOE_DARK)


def jacket(pic):
    # Back of the jacket seen between the arms and the body.
    left = path(
        [(304, 290), (268, 290), (246, 300)],
        [(246, 300), (240, 360), (250, 430), (256, 470)],
        [(256, 470), (286, 476), (312, 468)],
        [(312, 468), (306, 420), (300, 360), (316, 300)],
        [(316, 300), (312, 294), (304, 290)],
    )
    right = path(
        [(378, 290), (414, 290), (436, 300)],
        [(436, 300), (444, 360), (434, 430), (428, 470)],
        [(428, 470), (398, 476), (372, 468)],
        [(372, 468), (378, 420), (386, 360), (366, 300)],
        [(366, 300), (370, 294), (378, 290)],
    )
    for side in (left, right):
        m = pic.shape(side, JACKET)
        pic.gradient(side, JACKET_LIGHT[:3] + (140,), JACKET[:3] + (0,), 290, 380, m)
    # Open front edges with cyan piping, orange tab on the left panel.
    pic.line(bezier([(316, 300), (300, 360), (306, 420), (312, 468)]), CYAN, 2.0)
    pic.line(bezier([(366, 300), (386, 360), (378, 420), (372, 468)]), CYAN, 2.0)
    pic.shape(path([(262, 400), (290, 398)], [(290, 398), (292, 412)], [(292, 412), (262, 414)]),
              ORANGE, 1.4)
    pic.line(bezier([(256, 458), (286, 464), (310, 458)]), CYAN[:3] + (180,), 1.4)
    pic.line(bezier([(430, 458), (400, 464), (374, 458)]), CYAN[:3] + (180,), 1.4)
    # Fold lines.
    pic.line(bezier([(262, 330), (270, 380), (266, 440)]), JACKET_SHADE, 1.6)
    pic.line(bezier([(420, 330), (412, 380), (418, 440)]), JACKET_SHADE, 1.6)
    # Big collar lapels.
    lap_l = path([(316, 286), (296, 284), (282, 296)], [(282, 296), (300, 318), (316, 336)],
                 [(316, 336), (322, 310), (316, 286)])
    pic.shape(lap_l, JACKET_LIGHT, 1.8)
    pic.shape(mirror(lap_l, 341), JACKET_LIGHT, 1.8)


def left_arm(pic):
    # Viewer's left arm hangs relaxed; an oversized sleeve down to the wrist.
    sleeve = path(
        [(262, 296), (236, 300), (226, 330), (222, 370)],
        [(222, 370), (214, 420), (212, 470), (218, 508)],
        [(218, 508), (236, 516), (258, 510)],
        [(258, 510), (258, 470), (262, 420), (266, 380)],
        [(266, 380), (272, 340), (276, 310), (262, 296)],
    )
    m = pic.shape(sleeve, JACKET)
    pic.soft([(236, 330), (250, 330), (248, 500), (230, 500)], JACKET_LIGHT[:3] + (120,),
             7, m)
    pic.line(bezier([(226, 410), (244, 420), (262, 412)]), JACKET_SHADE, 1.6)
    pic.line(bezier([(220, 450), (238, 462), (260, 452)]), JACKET_SHADE, 1.6)
    cuff = path([(216, 494), (238, 502), (260, 496)], [(260, 496), (258, 514)],
                [(258, 514), (236, 522), (216, 512)])
    pic.shape(cuff, CYAN, 1.6)
    pic.fill(path([(220, 503), (238, 509), (256, 504)], [(256, 504), (256, 508)],
                  [(256, 508), (238, 514), (220, 508)]), JACKET_SHADE)
    # Emblem on the upper sleeve.
    hexagon = [(240 + 7 * math.cos(math.pi / 3 * k), 352 + 7 * math.sin(math.pi / 3 * k))
               for k in range(6)]
    pic.line(hexagon, CYAN, 1.6, closed=True)
    pic.disc(240, 352, 2.2, ORANGE)


def left_hand(pic):
    # Relaxed, fingers curling towards the thigh; drawn before the sleeve covers the wrist.
    palm = [(224, 508), (256, 508), (258, 530), (252, 544), (230, 546), (224, 530)]
    m = pic.hand(palm, [(224, 508), (222, 528), (229, 546)], [
        [(252, 538), (256, 552), (256, 560)],
        [(246, 542), (248, 558), (252, 566)],
        [(238, 544), (238, 562), (244, 570)],
        [(231, 542), (229, 558), (235, 567)],
    ], width=6.2)
    pic.soft([(224, 508), (258, 508), (258, 524), (224, 524)], SKIN_SHADE, 4, m)
    # Thumb resting in front.
    pic.limb([(252, 520), (260, 532), (258, 544)], SKIN, 6.0)


def right_arm(pic):
    # Viewer's right arm bends up to hold the panel.
    upper = path(
        [(420, 296), (444, 300), (458, 330), (468, 370)],
        [(468, 370), (476, 396), (478, 410)],
        [(478, 410), (456, 424), (436, 412)],
        [(436, 412), (430, 380), (420, 340), (410, 310)],
        [(410, 310), (410, 300), (420, 296)],
    )
    m = pic.shape(upper, JACKET)
    pic.soft([(440, 320), (462, 340), (470, 400), (452, 408)], JACKET_LIGHT[:3] + (110,),
             6, m)
    fore = path(
        [(440, 410), (470, 388), (500, 362), (520, 340)],
        [(520, 340), (530, 350), (536, 362)],
        [(536, 362), (512, 392), (488, 416), (466, 428)],
        [(466, 428), (450, 430), (440, 410)],
    )
    m = pic.shape(fore, JACKET)
    pic.line(bezier([(470, 404), (486, 394), (494, 400)]), JACKET_SHADE, 1.6)
    cuff = path([(514, 334), (526, 346), (540, 360)], [(540, 360), (530, 370)],
                [(530, 370), (516, 356), (504, 344)])
    pic.shape(cuff, CYAN, 1.6)


def right_hand(pic):
    # Open hand under the panel, fingers spread towards it; drawn before the cuff.
    palm = [(520, 344), (528, 324), (540, 318), (554, 324), (552, 344), (536, 358)]
    m = pic.hand(palm, [(552, 340), (548, 350), (536, 358), (522, 348)], [
        [(552, 330), (562, 322), (570, 318)],
        [(548, 324), (556, 312), (562, 304)],
        [(542, 321), (547, 306), (551, 296)],
        [(535, 322), (537, 308), (539, 298)],
    ], width=6.0)
    pic.limb([(526, 334), (518, 322), (518, 310)], SKIN, 6.2)
    # Light from the panel on the fingertips.
    pic.soft(ellipse_pts(548, 306, 18, 10), CYAN[:3] + (70,), 5, m)


def face(pic):
    # Ears under the headset cups are hidden; the face is drawn over the back hair.
    outline = path(
        [(274, 140), (272, 186), (290, 224), (320, 242)],
        [(320, 242), (332, 250), (340, 252), (348, 250)],
        [(348, 250), (360, 242)],
        [(360, 242), (390, 224), (408, 186), (406, 140)],
        [(406, 140), (340, 100), (274, 140)],
    )
    m = pic.shape(outline, SKIN)
    # Shadow cast by the hair and along the jaw.
    pic.soft([(270, 120), (410, 120), (410, 170), (380, 158), (340, 168), (300, 158),
                   (270, 170)], SKIN_SHADE, 6, m)
    pic.soft([(276, 190), (290, 226), (320, 246), (292, 240)], SKIN_SHADE, 5, m)
    # Blush.
    pic.soft(ellipse_pts(302, 214, 15, 6), BLUSH, 3, m)
    pic.soft(ellipse_pts(378, 214, 15, 6), BLUSH, 3, m)
    for x in (296, 302, 308):
        pic.line([(x, 212), (x - 3, 217)], (255, 110, 130, 140), 0.9)
    for x in (372, 378, 384):
        pic.line([(x, 212), (x - 3, 217)], (255, 110, 130, 140), 0.9)


def eye(pic, cx, cy, flip):
    s = -1 if flip else 1

    def X(dx):
        return cx + s * dx
    # White of the eye.
    white = path([(X(-18), cy - 6), (X(-6), cy - 16), (X(10), cy - 15), (X(18), cy - 6)],
                 [(X(18), cy - 6), (X(16), cy + 8), (X(4), cy + 16), (X(-8), cy + 14)],
                 [(X(-8), cy + 14), (X(-18), cy + 6), (X(-18), cy - 6)])
    wm = pic.fill(white, WHITE)
    # Iris with a dark top and a bright lower half, pupil and highlights.
    iris = ellipse_pts(X(0), cy + 1, 11, 15)
    pic.gradient(iris, IRIS_DARK, IRIS, cy - 14, cy + 12, wm)
    pic.soft(ellipse_pts(X(0), cy + 9, 8, 5), IRIS_LIGHT[:3] + (200,), 2.5, wm)
    pic.fill(ellipse_pts(X(0), cy + 1, 5, 7), (10, 30, 50, 255), wm)
    pic.line(iris, (10, 50, 80, 255), 1.2, closed=True)
    pic.soft([(X(-18), cy - 16), (X(18), cy - 16), (X(18), cy - 6), (X(-18), cy - 6)],
             (40, 40, 90, 90), 3, wm)
    pic.disc(X(-4), cy - 6, 3.6, WHITE)
    pic.disc(X(5), cy + 7, 1.8, (255, 255, 255, 220))
    # Upper lid: a thick line with a small flick at the outer corner.
    lid = bezier([(X(-20), cy - 4), (X(-8), cy - 18), (X(10), cy - 17), (X(20), cy - 8)])
    pic.line(lid, INK, 3.4)
    pic.line(bezier([(X(18), cy - 8), (X(23), cy - 10), (X(25), cy - 14)]), INK, 2.0)
    pic.line(bezier([(X(-6), cy + 16), (X(4), cy + 17), (X(14), cy + 10)]), (120, 70, 80, 200),
             1.2)
    # Lashes at the outer corner.
    pic.line(bezier([(X(20), cy - 8), (X(27), cy - 6), (X(29), cy - 2)]), INK, 1.6)
    pic.line(bezier([(X(14), cy - 14), (X(22), cy - 17), (X(26), cy - 20)]), INK, 1.4)
    # Eyelid crease.
    pic.line(bezier([(X(-12), cy - 22), (X(0), cy - 26), (X(14), cy - 22)]), SKIN_DEEP, 1.1)


def features(pic):
    eye(pic, 308, 190, flip=True)
    eye(pic, 372, 190, flip=False)
    # Nose and mouth.
    pic.line(bezier([(341, 210), (339, 217), (343, 220)]), SKIN_DEEP, 1.4)
    mouth = path([(330, 230), (340, 236), (352, 229)], [(352, 229), (342, 241), (330, 230)])
    pic.fill(mouth, (190, 80, 96, 255))
    pic.fill(path([(335, 236), (341, 240), (347, 236)], [(347, 236), (341, 238), (335, 236)]),
             (255, 150, 160, 255))
    pic.line(bezier([(328, 229), (340, 236), (354, 228)]), (120, 50, 64, 255), 1.4)


def front_hair(pic):
    cap = path(
        [(266, 176), (258, 110), (300, 74), (344, 74)],
        [(344, 74), (392, 74), (426, 112), (414, 176)],
        # Bangs, right to left: pointed locks reaching the eyes.
        [(414, 176), (404, 150), (398, 140)],
        [(398, 140), (400, 160), (392, 184)],
        [(392, 184), (384, 156), (374, 138)],
        [(374, 138), (372, 156), (364, 170)],
        [(364, 170), (360, 150), (352, 132)],
        [(352, 132), (348, 152), (338, 176)],
        [(338, 176), (334, 150), (326, 134)],
        [(326, 134), (320, 152), (310, 166)],
        [(310, 166), (308, 150), (304, 138)],
        [(304, 138), (296, 160), (288, 186)],
        [(288, 186), (284, 156), (280, 144)],
        [(280, 144), (274, 160), (266, 176)],
    )
    m = pic.shape(cap, HAIR)
    pic.gradient(cap, HAIR_LIGHT[:3] + (160,), HAIR[:3] + (0,), 74, 130, m)
    pic.soft([(270, 130), (410, 130), (410, 190), (270, 190)], HAIR_SHADE[:3] + (170,), 6, m)
    # Shine band across the crown.
    band = path([(284, 104), (310, 92), (360, 90), (396, 102)],
                [(396, 102), (394, 110)],
                [(394, 110), (360, 100), (310, 102), (286, 114)])
    pic.fill(band, HAIR_LIGHT[:3] + (200,), m)
    for a, b in (((300, 96), (288, 150)), ((330, 86), (326, 140)), ((362, 88), (370, 140)),
                 ((392, 100), (396, 150))):
        pic.line(bezier([a, ((a[0] + b[0]) / 2 + 4, (a[1] + b[1]) / 2), b]),
                 HAIR_SHADE, 1.4)
    # Side locks framing the face.
    lock_l = path(
        [(276, 130), (262, 170), (258, 230), (262, 292)],
        [(262, 292), (268, 272), (272, 262)],
        [(272, 262), (274, 280), (282, 300)],
        [(282, 300), (282, 240), (288, 190), (292, 150)],
    )
    for lock in (lock_l, mirror(lock_l, 341)):
        lm = pic.shape(lock, HAIR)
        pic.gradient(lock, HAIR[:3] + (0,), HAIR_SHADE[:3] + (200,), 200, 300, lm)
    pic.line(bezier([(272, 160), (266, 220), (268, 280)]), HAIR_LIGHT[:3] + (170,), 1.6)
    pic.line(bezier([(410, 160), (416, 220), (414, 280)]), HAIR_RIM[:3] + (160,), 1.6)
    # Brows showing through the bangs.
    pic.line(bezier([(292, 164), (304, 158), (320, 160)]), (50, 40, 80, 200), 2.0)
    pic.line(bezier([(388, 164), (376, 158), (360, 160)]), (50, 40, 80, 200), 2.0)
    # A small cyan hair clip.
    pic.shape(path([(386, 118), (402, 112)], [(402, 112), (404, 118)], [(404, 118), (388, 124)]),
              CYAN, 1.4)
    pic.shape(path([(388, 128), (404, 122)], [(404, 122), (406, 128)], [(406, 128), (390, 134)]),
              ORANGE, 1.4)


def headset(pic):
    # Band over the head.
    band_outer = bezier([(266, 156), (256, 70), (424, 70), (414, 156)], 40)
    band_inner = bezier([(414, 156), (412, 84), (268, 84), (266, 156)], 40)
    pic.shape(band_outer + band_inner, HEADSET, 2.0)
    pic.line(bezier([(270, 140), (262, 80), (418, 80), (410, 140)], 40), HEADSET_LIGHT, 1.6)
    # Ear cups with glowing rings.
    for cx, rot in ((266, 0.15), (414, -0.15)):
        cup = ellipse_pts(cx, 176, 17, 27, rot)
        pic.shape(cup, HEADSET, 2.2)
        pic.soft(ellipse_pts(cx, 176, 22, 32, rot), CYAN[:3] + (90,), 6)
        ring = ellipse_pts(cx, 176, 10, 18, rot)
        pic.glow(ring, CYAN, 2.0, width=3)
        pic.line(ring, CYAN, 2.2, closed=True)
        pic.fill(ellipse_pts(cx, 176, 6, 12, rot), HEADSET_LIGHT)
    # Microphone boom to the mouth.
    boom = bezier([(262, 196), (270, 236), (296, 250), (316, 244)])
    pic.line(boom, INK, 4.2)
    pic.line(boom, HEADSET_LIGHT, 2.2)
    pic.shape(ellipse_pts(318, 243, 5, 4), HEADSET, 1.4)
    pic.disc(318, 243, 1.8, CYAN)


def holo_panel(pic):
    # A floating holographic readout above the raised hand.
    quad = [(540, 190), (662, 176), (662, 286), (540, 296)]
    pic.soft(quad, CYAN[:3] + (70,), 10)
    pic.fill(quad, (0, 243, 255, 48))
    pic.glow(quad, CYAN, 3, width=3)
    pic.line(quad, CYAN[:3] + (230,), 1.8, closed=True)

    def at(u, v):
        # Bilinear point on the panel (u across, v down).
        top = (quad[0][0] + (quad[1][0] - quad[0][0]) * u, quad[0][1] + (quad[1][1] - quad[0][1]) * u)
        bot = (quad[3][0] + (quad[2][0] - quad[3][0]) * u, quad[3][1] + (quad[2][1] - quad[3][1]) * u)
        return (top[0] + (bot[0] - top[0]) * v, top[1] + (bot[1] - top[1]) * v)
    # Header strip and a line graph.
    pic.line([at(0.06, 0.12), at(0.5, 0.12)], CYAN, 2.2)
    pic.line([at(0.62, 0.12), at(0.94, 0.12)], ORANGE, 2.2)
    graph = [at(0.06 + 0.88 * i / 11, 0.62 - 0.3 * math.sin(i * 0.9) * (0.6 + 0.04 * i))
             for i in range(12)]
    pic.glow(graph, CYAN, 1.5, closed=False, width=2)
    pic.line(graph, (190, 255, 255, 255), 1.6)
    # Bars along the bottom.
    for i, h in enumerate((0.3, 0.5, 0.42, 0.7, 0.55, 0.8, 0.62)):
        u = 0.08 + i * 0.125
        pic.line([at(u, 0.92), at(u, 0.92 - h * 0.22)], (0, 255, 157, 230), 4.0)
    # Grid dots.
    for i in range(1, 4):
        pic.line([at(0.04, 0.25 * i + 0.05), at(0.96, 0.25 * i + 0.05)], CYAN[:3] + (60,), 0.8)
    # Projection cone from the palm.
    cone = [(548, 306), at(0.2, 1.0), at(0.8, 1.0)]
    pic.soft(cone, CYAN[:3] + (60,), 4)
    # Small floating hexagons.
    for cx, cy, r in ((612, 150, 9), (640, 322, 6), (520, 240, 5)):
        hexagon = [(cx + r * math.cos(math.pi / 3 * k + math.pi / 6),
                    cy + r * math.sin(math.pi / 3 * k + math.pi / 6)) for k in range(6)]
        pic.glow(hexagon, CYAN, 1.5, width=2)
        pic.line(hexagon, CYAN[:3] + (220,), 1.4, closed=True)


def rim_light(pic):
    # Cyan light from the panel along the figure's right-hand edges.
    rim = CYAN[:3] + (120,)
    pic.line(bezier([(444, 302), (458, 326), (468, 364), (476, 398)]), rim, 1.4)
    pic.line(bezier([(470, 390), (496, 368), (516, 346)]), rim, 1.4)
    pic.line(bezier([(404, 596), (404, 650), (398, 720)]), rim, 1.4)
    pic.line(bezier([(398, 730), (396, 800), (392, 880)]), rim, 1.2)
    pic.line(bezier([(410, 160), (418, 200), (416, 250)]), rim, 1.2)


def draw():
    pic = Picture()
    ground_shadow(pic)
    back_hair(pic)
    legs(pic)
    shoes(pic)
    skirt(pic)
    torso(pic)
    jacket(pic)
    left_hand(pic)
    left_arm(pic)
    right_hand(pic)
    right_arm(pic)
    face(pic)
    features(pic)
    front_hair(pic)
    headset(pic)
    rim_light(pic)
    holo_panel(pic)
    return pic.result()


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(
        os.path.abspath(__file__)), "ketta.png")
    image = draw()
    assert image.size == (W, H) and image.mode == "RGBA"
    image.save(out, format="PNG", optimize=True)


if __name__ == "__main__":
    main()
