/*
 * Opens the program's web pages through Desktop; the product page and forum addresses first pass
 * through AddressWithReferrer, the social page's does not.
 */
#include "ui/windows/helplinks.h"

#include "shell/buildsettings.h"
#include "shell/desktop.h"

#include <QUrl>
#include <QUrlQuery>

QString AddressWithReferrer(const QString &address)
{
    QUrl url(address);
    QUrlQuery query(url);
    // Removing the parameter first keeps it from appearing twice when the address already carries
    // one.
    query.removeAllQueryItems(ReferrerParameterName);
    query.addQueryItem(ReferrerParameterName, ReferrerParameterValue);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

void OpenProductPage(Desktop &desktop)
{
    desktop.open(AddressWithReferrer(ProductWebPageAddress));
}

void OpenSupportForum(Desktop &desktop)
{
    desktop.open(AddressWithReferrer(SupportForumAddress));
}

void OpenSocialPage(Desktop &desktop)
{
    desktop.open(SocialMediaPageAddress);
}
