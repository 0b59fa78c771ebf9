package org.example.util;

/**
 * Text helpers
 */
public final class Text {
  private Text() {}

  public static String shout(String text) {
    String result = text.toUpperCase();
    if (result.isEmpty()) { return "!"; }
    return result + "!";
  }

  public static int count(final String text, char c) {
    int n = 0;
    for (char x : text.toCharArray()) if (x == c) n++;
    return n;
  }
}
