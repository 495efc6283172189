//! The projection lifetime, the generics that carry it, and the visibility of generated items.

use quote::quote;
use syn::punctuated::Punctuated;
use syn::visit::{self, Visit};
use syn::{
    token, Generics, Ident, Lifetime, LifetimeParam, PredicateType, Token, TypeParamBound,
    VisRestricted, Visibility, WherePredicate,
};

/// Lengthens `lifetime_name` with underscores until no lifetime declared in `generics` begins with it.
pub(crate) fn determine_lifetime_name(lifetime_name: &mut String, generics: &Generics) {
    struct CollectLifetimes(Vec<String>);

    impl Visit<'_> for CollectLifetimes {
        fn visit_lifetime_param(&mut self, param: &LifetimeParam) {
            self.0.push(param.lifetime.to_string());
            visit::visit_lifetime_param(self, param);
        }
    }

    let mut collector = CollectLifetimes(Vec::new());
    collector.visit_generics(generics);
    while collector
        .0
        .iter()
        .any(|declared| declared.starts_with(lifetime_name.as_str()))
    {
        lifetime_name.push('_');
    }
}

/// Inserts `lifetime` as the first parameter of `generics`.
pub(crate) fn insert_lifetime(generics: &mut Generics, lifetime: Lifetime) {
    generics.lt_token.get_or_insert_with(<Token![<]>::default);
    generics.gt_token.get_or_insert_with(<Token![>]>::default);
    generics
        .params
        .insert(0, LifetimeParam::new(lifetime).into());
}

/// Inserts `lifetime` into `generics` and returns the predicate `$orig_ident $ty_generics: $lifetime`.
pub(crate) fn insert_lifetime_and_bound(
    generics: &mut Generics,
    lifetime: Lifetime,
    orig_generics: &Generics,
    orig_ident: &Ident,
) -> WherePredicate {
    insert_lifetime(generics, lifetime.clone());
    let (_, ty_generics, _) = orig_generics.split_for_impl();
    let bounded_ty = syn::parse2(quote!(#orig_ident #ty_generics))
        .unwrap_or_else(|err| panic!("internal error: the item's own type does not parse: {err}"));
    WherePredicate::Type(PredicateType {
        lifetimes: None,
        bounded_ty,
        colon_token: <Token![:]>::default(),
        bounds: Punctuated::from_iter([TypeParamBound::Lifetime(lifetime)]),
    })
}

/// The visibility of generated projections: `pub(crate)` for `pub`, anything else unchanged.
pub(crate) fn determine_visibility(vis: &Visibility) -> Visibility {
    let Visibility::Public(pub_token) = vis else {
        return vis.clone();
    };
    let span = pub_token.span;
    Visibility::Restricted(VisRestricted {
        pub_token: *pub_token,
        paren_token: token::Paren(span),
        in_token: None,
        path: Box::new(Ident::new("crate", span).into()),
    })
}
