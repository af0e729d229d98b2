<?xml version="1.0"?>
<!-- Shows a keyword data file as nested lists of keys and values. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8"/>

  <xsl:template match="/kwd">
    <html>
      <head><title>Fichier de donnees</title></head>
      <body>
        <ul><xsl:apply-templates select="champs"/></ul>
      </body>
    </html>
  </xsl:template>

  <xsl:template match="champs">
    <li>
      <b><xsl:value-of select="@cle"/></b>
      <xsl:choose>
        <xsl:when test="@lien">
          <xsl:text> : </xsl:text><i><xsl:value-of select="normalize-space(text())"/></i>
        </xsl:when>
        <xsl:when test="champs">
          <ul><xsl:apply-templates select="champs"/></ul>
        </xsl:when>
        <xsl:otherwise>
          <xsl:text> = </xsl:text><xsl:value-of select="."/>
        </xsl:otherwise>
      </xsl:choose>
    </li>
  </xsl:template>
</xsl:stylesheet>
