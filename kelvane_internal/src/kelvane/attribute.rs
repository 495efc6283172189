//! The `#[kelvane]` front end: checks the item and attaches the derive with the arguments.

use proc_macro2::TokenStream;
use quote::quote;
use syn::parse::{Parse, ParseStream};
use syn::{Attribute, Error, Result, Token, Visibility};

use crate::utils::SliceExt;

/// The annotated item, split into its outer attributes and everything after them.
struct Input {
    attrs: Vec<Attribute>,
    body: TokenStream,
}

impl Parse for Input {
    fn parse(input: ParseStream<'_>) -> Result<Self> {
        let attrs = input.call(Attribute::parse_outer)?;

        let ahead = input.fork();
        ahead.parse::<Visibility>()?;
        if !ahead.peek(Token![struct]) && !ahead.peek(Token![enum]) {
            let item: TokenStream = input.parse()?;
            return Err(Error::new_spanned(
                item,
                "#[kelvane] attribute may only be used on structs or enums",
            ));
        }
        if let Some(attr) = attrs.find("pin") {
            return Err(Error::new_spanned(
                attr,
                "#[pin] attribute may only be used on fields of structs or variants",
            ));
        }
        if let Some(attr) = attrs.find("kelvane") {
            return Err(Error::new_spanned(attr, "duplicate #[kelvane] attribute"));
        }

        Ok(Self {
            attrs,
            body: input.parse()?,
        })
    }
}

/// Returns the item with the hidden derive and the argument attribute appended to its attributes.
pub(super) fn parse_attribute(args: &TokenStream, input: TokenStream) -> Result<TokenStream> {
    let Input { attrs, body } = syn::parse2(input)?;
    Ok(quote! {
        #(#attrs)*
        #[derive(::kelvane::__private::__KelvaneInternalDerive)]
        #[pin(__private(#args))]
        #body
    })
}
