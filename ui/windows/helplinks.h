#pragma once

#include <QString>

class Desktop;

// The web pages that the Help menu, the About window and the social button
// open. The product page and the forum get the referrer parameter when the
// program itself opens them; the link labels open the plain addresses shown.
QString AddressWithReferrer(const QString &address);
void OpenProductPage(Desktop &desktop);  // "Visit our Website", header picture and title
void OpenSupportForum(Desktop &desktop); // "Support Forum"
void OpenSocialPage(Desktop &desktop);   // the social button JvImage2
