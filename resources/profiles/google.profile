# Google Ads Customer Match: e-mail addresses, telephone numbers and names are normalised and
# hashed with SHA-256; Country and Zip go as they are (the country as a two-letter code).
title: Google Ads Customer Match
page: Google Ads Help: Customer Match data formatting guidelines
page: Google Ads Help: About Customer Match
algorithm: sha256
encoding: hex
email: trim lower
phone: e164
name: trim lower no-spaces
column Email: email
column Phone: phone
column First Name: name
column Last Name: name
column Country: country
column Zip: kept
