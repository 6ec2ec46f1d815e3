#pragma once

// Dialog files of the reader tests, written in the text form and compiled by the text-form
// library (the byte-by-byte file of the format's tables is in dialog_stream_test.cpp).

#include <string>

// A dialog with every value type, a nested page control with a forward reference, a memo,
// a collection and a BMP picture; every control class is one of the test classes.
inline const char kEveryTypeDialog[] = R"(
object Form1: TTestForm
  Caption = 'Every type'
  ClientWidth = int16(400)
  Color = clBtnFace
  Font.Name = 'Tahoma'
  Font.Style = [fsBold, fsItalic]
  ActiveControl = Edit1
  Nothing = null
  object Pages: TTestPageControl
    ActivePage = Sheet2
    object Sheet1: TTestTabSheet
      Caption = wide('First '#8364)
    end
    object Sheet2: TTestTabSheet
      Caption = utf8('Second '#195#169)
    end
  end
  object Memo1: TTestMemo
    Lines.Strings = (
      'one'
      long('two')
      wide('three'))
    Tag = int32(-70000)
  end
  object Edit1: TTestLabel
    Caption = 'It''s'#13#10'two lines'
    Left = -5
    Visible = False
    Hint = long('a long hint')
    Cursor = crHandPoint
    Alignment = taCenter
    Anchors = [akLeft, akBottom]
    FocusControl = nil
  end
  object Numbers: TTestNumbers
    Ratio = 1.25
    Price = currency(-12.3456)
    When = date(45000.5)
    Big = 5000000000
    Data = {00 01 FE FF}
    Count = single(2.5)
  end
  object Bar: TTestStatusBar
    Panels = <
      item
        Text = 'left'
        Width = 100
      end
      item 5
        Text = 'right'
      end>
  end
  object Picture1: TTestImage
    Picture.Data = {
      07 54 42 69 74 6D 61 70 3A 00 00 00 42 4D 3A 00 00 00 00 00 00 00 36 00 00 00 28 00
      00 00 01 00 00 00 01 00 00 00 01 00 18 00 00 00 00 00 04 00 00 00 00 00 00 00 00 00
      00 00 00 00 00 00 00 00 00 00 FF 00 00 00}
  end
  object Flag: TTestLabel
    Visible = True
    Double = double(0.1)
    Mood = ident('not a name')
  end
end
)";
