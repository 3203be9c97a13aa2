"""Each window put together from its pictures at the positions its code uses, with its texts
set in the CJK face, so the contact sheet shows the pictures the way the user will see them."""
import os

from PIL import Image, ImageDraw
from paint import font

TEXT = (0, 0, 0)
GREYTEXT = (106, 96, 96)     # 0x60606a
ORANGE = (227, 108, 36)      # 0x246ce3
LINK = (0, 102, 204)
NUMBER_RED = (255, 0, 0)     # 0x0000ff


class Mockup:
    def __init__(self, resources, folder, size, backdrop=(0, 0, 0, 0)):
        self.dir = os.path.join(resources, folder, "images")
        self.img = Image.new("RGBA", size, backdrop)

    def frame(self, rid, frames, x, y, index=0, width=None, three_part=None):
        strip = Image.open(os.path.join(self.dir, "%d.png" % rid)).convert("RGBA")
        fw = strip.width // frames
        f = strip.crop((index * fw, 0, (index + 1) * fw, strip.height))
        if width and three_part:
            left, right_start = three_part
            out = Image.new("RGBA", (width, f.height))
            out.paste(f.crop((0, 0, left, f.height)), (0, 0))
            mid = width - left - (fw - right_start)
            out.paste(f.crop((left, 0, right_start, f.height)).resize((mid, f.height)), (left, 0))
            out.paste(f.crop((right_start, 0, fw, f.height)), (left + mid, 0))
            f = out
        self.img.alpha_composite(f, (x, y))

    def text(self, x, y, runs, size=12):
        """runs: (text, colour[, size]) pieces set one after another on the line at y."""
        d = ImageDraw.Draw(self.img)
        for run in runs:
            t, col = run[0], run[1]
            f = font(run[2] if len(run) > 2 else size)
            d.text((x, y), t, font=f, fill=col)
            x += f.getlength(t)


def main_window(resources):
    m = Mockup(resources, "viridel", (582, 382))
    m.frame(130, 1, 0, 0)
    m.frame(133, 3, 502, 0)
    m.frame(132, 3, 540, 0, index=1)
    m.frame(142, 1, 9, 6)
    m.frame(141, 1, 30, 48)
    m.frame(144, 3, 136, 45)
    m.frame(135, 1, 45, 153)
    m.frame(138, 1, 315, 48)
    m.frame(145, 3, 400, 45, index=1)
    m.frame(136, 1, 351, 126)
    m.frame(148, 1, 469, 289)
    m.frame(149, 3, 331, 304)
    m.text(30, 75, [("窗口背景设为豆沙绿色，可缓解视疲劳", GREYTEXT)])
    m.text(315, 75, [("2 ", NUMBER_RED), ("小时休息一次，休息", GREYTEXT), (" 5 ", NUMBER_RED),
                     ("分钟", GREYTEXT)])
    return m.img


def main_window_off(resources):
    m = Mockup(resources, "viridel", (582, 382))
    m.frame(130, 1, 0, 0)
    m.frame(133, 3, 502, 0)
    m.frame(132, 3, 540, 0)
    m.frame(142, 1, 9, 6)
    m.frame(140, 1, 30, 48)
    m.frame(145, 3, 136, 45)
    m.frame(134, 1, 45, 153)
    m.frame(139, 1, 315, 48)
    m.frame(144, 3, 400, 45)
    m.frame(137, 1, 351, 126)
    m.frame(149, 3, 331, 304, index=1)
    m.text(30, 75, [("窗口背景设为豆沙绿色，可缓解视疲劳", GREYTEXT)])
    m.text(315, 75, [("2 ", NUMBER_RED), ("小时休息一次，休息", GREYTEXT), (" 5 ", NUMBER_RED),
                     ("分钟", GREYTEXT)])
    m.text(493, 75, [("设置", LINK)])
    return m.img


def prompt(resources):
    m = Mockup(resources, "vigil", (322, 202))
    m.frame(134, 1, 0, 0)
    m.frame(136, 3, 270, 0)
    m.frame(135, 3, 232, 166, width=80, three_part=(30, 60))
    m.text(248, 173, [("立即休息", TEXT)])
    m.text(126, 85, [("您已经连续使用电脑", GREYTEXT), (" 2 ", ORANGE, 16), ("个小时", GREYTEXT)])
    m.text(126, 106, [("了，定时休息可以有效缓解眼睛", GREYTEXT)])
    m.text(126, 125, [("干、涩、痒等异常现象！", GREYTEXT)])
    m.text(8, 175, [(" 9 ", ORANGE, 16), ("秒后进入休息模式", TEXT)])
    m.text(178, 175, [("暂不休息", LINK)])
    return m.img


def rest_panel(resources, exercise):
    m = Mockup(resources, "vigil", (362, 242), (128, 128, 128, 255))
    ox, oy = 20, 20
    m.frame(130, 1, ox, oy)
    m.frame(149, 1, ox + 66, oy + 25)
    m.text(ox + 116, oy + 58, [("离休息结束还有", (49, 145, 42))])
    m.text(ox + 130, oy + 81, [("04 : 59", ORANGE, 16)])
    if exercise:
        m.frame(145, 1, ox + 66, oy + 127)
        m.frame(146, 3, ox + 226, oy + 124)
    else:
        m.frame(147, 1, ox + 66, oy + 127)
        m.frame(131, 3, ox + 226, oy + 124)
    m.text(ox + 66, oy + 149, [("预防近视，坚持做眼保健操。", GREYTEXT)])
    m.text(ox + 230, oy + 150, [("设置", LINK)])
    return m.img


def settings(resources, folder, bg, tick, cross):
    m = Mockup(resources, folder, (140, 70))
    m.frame(bg, 1, 0, 0)
    m.text(13, 13, [("间隔时间：", TEXT)])
    m.text(13, 33, [("休息时间：", TEXT)])
    m.text(74, 13, [("2", TEXT)])
    m.text(74, 33, [("5", TEXT)])
    m.text(105, 13, [("小时", TEXT)])
    m.text(105, 33, [("分钟", TEXT)])
    m.frame(tick, 1, 48, 52)
    m.frame(cross, 1, 90, 52)
    m.text(63, 50, [("确定", LINK)])
    m.text(106, 50, [("取消", LINK)])
    return m.img


def all_mockups(resources):
    return [
        ("main window: colour mode off, reminder on (close hovered)", main_window(resources)),
        ("main window: colour mode on, reminder off", main_window_off(resources)),
        ("pre-rest prompt", prompt(resources)),
        ("rest panel over the grey desktop", rest_panel(resources, False)),
        ("rest panel, exercise view", rest_panel(resources, True)),
        ("settings window (eye-care program)", settings(resources, "viridel", 131, 146, 147)),
    ]
